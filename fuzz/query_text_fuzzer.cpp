// The code-page conversions of the query text: the thread's ANSI code page (UTF-8 or GBK)
// to UTF-16 and back, as the query library converts the request, the URL and the answer,
// and the Win32 calls under them.
//
// Input: a byte picks the code page (bit 0: GBK, else UTF-8) and the direction (bit 1:
// from UTF-16 text, read as UTF-16LE units; else from bytes), the rest is the text.
//
// Beyond "no crash": bytes convert up to their first zero byte, to what
// MultiByteToWideChar gives, whose size query matches what it writes; in UTF-8, well-formed
// bytes convert back to themselves, and text without lone surrogates comes back from its
// bytes unchanged; in GBK, each character of a text without surrogates comes back as
// itself or as the default character "?".
#include <cstdint>
#include <string>

#include <win32/windows.h>

#include "fuzz/support/charsets.h"
#include "fuzz/support/fuzz_input.h"
#include "querylib/exchange/thread_ansi_text.h"

namespace {

constexpr const char* kTarget = "query_text";
using fuzzing::Expect;

bool HasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return true;
  }
  return false;
}

bool HasSurrogate(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0xD800 && c <= 0xDFFF) return true;
  }
  return false;
}

// Well-formed UTF-8: what the code page converts back to the same bytes.
bool WellFormedUtf8(std::string_view bytes) {
  const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  return bytes.empty() || needed > 0;
}

void FromBytes(std::string_view bytes, bool gbk) {
  const std::u16string text = querylib::FromThreadAnsi(bytes);
  Expect(text.find(u'\0') == std::u16string::npos, kTarget, "converted text holds a zero");
  const std::string_view until_zero = bytes.substr(0, bytes.find('\0'));
  const int needed = MultiByteToWideChar(CP_ACP, 0, until_zero.data(),
                                         static_cast<int>(until_zero.size()), nullptr, 0);
  std::u16string direct(static_cast<std::size_t>(needed), u'\0');
  const int written = MultiByteToWideChar(
      CP_ACP, 0, until_zero.data(), static_cast<int>(until_zero.size()), direct.data(), needed);
  Expect(until_zero.empty() || written == needed, kTarget, "a size query differs from the result");
  Expect(until_zero.empty() ? text.empty() : text == direct, kTarget,
         "the library's conversion differs from MultiByteToWideChar");
  if (!gbk && WellFormedUtf8(until_zero)) {
    Expect(querylib::ToThreadAnsi(text) == until_zero, kTarget,
           "well-formed UTF-8 does not convert back to itself");
  }
}

void FromText(std::u16string_view text, bool gbk) {
  const std::string bytes = querylib::ToThreadAnsi(text);
  const int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  Expect(text.empty() || needed == static_cast<int>(bytes.size()), kTarget,
         "a size query differs from the library's bytes");
  const std::u16string back = querylib::FromThreadAnsi(bytes);
  const std::u16string_view until_zero = text.substr(0, text.find(u'\0'));
  if (!gbk) {
    if (!HasLoneSurrogate(text)) {
      Expect(back == until_zero, kTarget, "UTF-8 text does not come back from its bytes");
    }
    return;
  }
  if (HasSurrogate(text)) return;
  Expect(back.size() == until_zero.size(), kTarget, "GBK text comes back of another length");
  for (std::size_t i = 0; i < back.size(); ++i) {
    if (back[i] == until_zero[i] || back[i] == u'?') continue;
    // Another character only as the code page's best fit for one it cannot hold exactly.
    char bytes_alone[8];
    BOOL used_default = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &until_zero[i], 1, bytes_alone,
                        sizeof bytes_alone, nullptr, &used_default);
    Expect(used_default == TRUE, kTarget, "a GBK character came back as another");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::uint8_t mode = input.Byte();
  const bool gbk = mode & 1;
  fuzzing::UseCharset(gbk ? fuzzing::Charset::kGbk : fuzzing::Charset::kUtf8);
  const std::string_view rest = input.Rest();
  if (mode & 2) {
    FromText(fuzzing::Utf16LeUnits(rest), gbk);
  } else {
    FromBytes(rest, gbk);
  }
  return 0;
}
