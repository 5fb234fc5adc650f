// MultiByteToWideChar and WideCharToMultiByte over UTF-8 and the ANSI character set.
//
// Replacement rules: in UTF-8 input each maximal invalid subsequence becomes U+FFFD; in
// input of another set each byte the set cannot decode becomes '?' (U+003F), the set's
// default character. On output a character the set cannot hold becomes its Windows best
// fit (unless WC_NO_BEST_FIT_CHARS), else the default character once per UTF-16 unit; for
// UTF-8 output a lone surrogate becomes U+FFFD.
#include <iconv.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "kernel/ansi_charset.h"
#include "kernel/best_fit_encoder.h"
#include "kernel/unicode.h"

static_assert(std::endian::native == std::endian::little, "UTF-16LE is the native order");

namespace {

// A conversion's own copy of the text, wiped before its memory goes back to the heap: the
// text may be a password. Reserved whole first, so that growing it leaves no older copy.
template <typename String>
class WipedCopy {
 public:
  explicit WipedCopy(std::size_t capacity) { text.reserve(capacity); }
  ~WipedCopy() {
    explicit_bzero(text.data(), text.capacity() * sizeof(typename String::value_type));
  }
  WipedCopy(const WipedCopy&) = delete;
  WipedCopy& operator=(const WipedCopy&) = delete;
  String text;
};

constexpr const char* kUtf16 = "UTF-16LE";

// The descriptor of one call: the set's spare in its initial state, or a new one. Given
// back as the spare when the slot is still empty, else closed.
class Descriptor {
 public:
  Descriptor(std::atomic<void*>& spare, const char* to, const char* from)
      : spare_(spare), cd_(static_cast<iconv_t>(spare.exchange(nullptr))) {
    if (cd_)
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // whatever shift state was left
    else
      cd_ = iconv_open(to, from);
  }
  ~Descriptor() {
    if (!ok()) return;
    void* empty = nullptr;
    if (!spare_.compare_exchange_strong(empty, cd_)) iconv_close(cd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  std::atomic<void*>& spare_;
  iconv_t cd_;
};

enum class Step { kDone, kBadInput, kIncomplete, kFailed };

// Runs iconv over the rest of the input, appending to out; stops at the end or at input
// it cannot convert.
Step Convert(iconv_t cd, const char*& in, std::size_t& in_left, std::string& out) {
  char buffer[4096];
  for (;;) {
    char* in_ptr = const_cast<char*>(in);
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    std::size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    int error = errno;
    in = in_ptr;
    out.append(buffer, sizeof buffer - out_left);
    if (r != static_cast<std::size_t>(-1)) {
      out_ptr = buffer;
      out_left = sizeof buffer;
      iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
      out.append(buffer, sizeof buffer - out_left);
      return Step::kDone;
    }
    if (error == E2BIG) continue;
    if (error == EILSEQ) return Step::kBadInput;
    if (error == EINVAL) return Step::kIncomplete;
    return Step::kFailed;
  }
}

bool DecodeWithIconv(const platform::Charset& set, std::string_view input, std::u16string& out,
                     bool& invalid) {
  Descriptor descriptor(set.spare_decoder, kUtf16, set.iconv_name.c_str());
  if (!descriptor.ok()) return false;
  iconv_t cd = descriptor.get();
  std::string bytes;
  const char* in = input.data();
  std::size_t left = input.size();
  for (;;) {
    Step step = Convert(cd, in, left, bytes);
    if (step == Step::kDone) break;
    if (step == Step::kFailed) return false;
    invalid = true;
    bytes.append("?\0", 2);
    if (step == Step::kIncomplete) break;
    ++in;  // skip the byte that starts no character; what follows is read afresh
    --left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return true;
}

bool EncodeWithIconv(const platform::Charset& set, std::u16string_view input,
                     const std::string& default_char, std::string& out, bool& used_default) {
  Descriptor descriptor(set.spare_encoder, set.iconv_name.c_str(), kUtf16);
  if (!descriptor.ok()) return false;
  iconv_t cd = descriptor.get();
  const char* begin = reinterpret_cast<const char*>(input.data());
  const char* in = begin;
  std::size_t left = input.size() * 2;
  for (;;) {
    Step step = Convert(cd, in, left, out);
    if (step == Step::kDone) break;
    if (step == Step::kFailed) return false;
    used_default = true;
    out += default_char;
    if (step == Step::kIncomplete) break;
    // Skip the character the set cannot hold: a surrogate pair or one unit. Win32 writes
    // the default character once for each unit.
    std::size_t unit = static_cast<std::size_t>(in - begin) / 2;
    std::size_t skip = 1;
    if (input[unit] >= 0xD800 && input[unit] <= 0xDBFF && unit + 1 < input.size() &&
        input[unit + 1] >= 0xDC00 && input[unit + 1] <= 0xDFFF) {
      skip = 2;
      out += default_char;
    }
    in += skip * 2;
    left -= skip * 2;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

// The default character: the first character of the caller's string, else '?'.
std::string DefaultChar(const platform::Charset& set, LPCSTR caller_default) {
  if (!caller_default || !*caller_default) return "?";
  std::string value(1, caller_default[0]);
  auto first = static_cast<unsigned char>(caller_default[0]);
  if (set.lead_bytes[first] && caller_default[1]) value += caller_default[1];
  return value;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

bool IsAscii(std::string_view text) {
  unsigned char bits = 0;
  for (char c : text) bits |= static_cast<unsigned char>(c);
  return bits < 0x80;
}

bool IsAscii(std::u16string_view text) {
  char16_t bits = 0;
  for (char16_t unit : text) bits |= unit;
  return bits < 0x80;
}

// Pure ASCII text in a set that keeps ASCII: every unit becomes the same value in the other
// width, which is what the full conversion gives, without building the text twice.
template <typename To, typename From>
int CopyAscii(std::basic_string_view<From> input, To* out, int room) {
  if (input.size() > 0x7FFFFFFF) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  const int needed = static_cast<int>(input.size());
  if (room == 0) return needed;
  if (needed > room) return Fail(ERROR_INSUFFICIENT_BUFFER);
  for (std::size_t i = 0; i < input.size(); ++i) out[i] = static_cast<To>(input[i]);
  return needed;
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr))
    return Fail(ERROR_INVALID_PARAMETER);
  auto set = platform::CharsetForCodePage(CodePage);
  if (!set) return Fail(ERROR_INVALID_PARAMETER);
  std::size_t length =
      cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
  std::string_view input(lpMultiByteStr, length);
  if (set->ascii_compatible && IsAscii(input)) return CopyAscii(input, lpWideCharStr, cchWideChar);

  WipedCopy<std::u16string> converted(input.size());
  std::u16string& out = converted.text;
  bool invalid = false;
  if (set->utf8) {
    out = platform::Utf8ToUtf16(input, &invalid);
  } else {
    // The table the encoder uses, so that its bytes come back; iconv for sets without one.
    const auto result = platform::DecodeForCodePage(set->code_page, input, out, invalid);
    if (result == platform::EncodeResult::kFailed ||
        (result == platform::EncodeResult::kNoConverter &&
         !DecodeWithIconv(*set, input, out, invalid)))
      return Fail(ERROR_INVALID_PARAMETER);
  }
  if (invalid && (dwFlags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (out.size() > 0x7FFFFFFF) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  int needed = static_cast<int>(out.size());
  if (cchWideChar == 0) return needed;
  if (needed > cchWideChar) return Fail(ERROR_INSUFFICIENT_BUFFER);
  // The terminator is in `out` when the input counted one, as on Win32.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(lpWideCharStr, out.data(), out.size() * sizeof(char16_t));
  return needed;
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr))
    return Fail(ERROR_INVALID_PARAMETER);
  if (CodePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar))
    return Fail(ERROR_INVALID_PARAMETER);
  auto set = platform::CharsetForCodePage(CodePage);
  if (!set) return Fail(ERROR_INVALID_PARAMETER);
  std::size_t length = 0;
  if (cchWideChar == -1) {
    while (lpWideCharStr[length]) ++length;
    ++length;
  } else {
    length = static_cast<std::size_t>(cchWideChar);
  }
  std::u16string_view input(lpWideCharStr, length);
  if (set->ascii_compatible && IsAscii(input)) {
    if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
    return CopyAscii(input, lpMultiByteStr, cbMultiByte);
  }

  // At most four bytes a UTF-16 unit, and the default character (one or two bytes) for one.
  WipedCopy<std::string> converted(input.size() * 4);
  std::string& out = converted.text;
  bool used_default = false;
  if (CodePage == CP_UTF8) {
    bool invalid = false;
    out = platform::Utf16ToUtf8(input, &invalid);
    if (invalid && (dwFlags & WC_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  } else if (set->utf8) {
    // The ANSI set is UTF-8: only a lone surrogate cannot be held.
    std::string default_char = DefaultChar(*set, lpDefaultChar);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i) {
      bool lone = false;
      if (i < input.size() && input[i] >= 0xD800 && input[i] <= 0xDFFF) {
        bool pair = input[i] <= 0xDBFF && i + 1 < input.size() && input[i + 1] >= 0xDC00 &&
                    input[i + 1] <= 0xDFFF;
        if (pair) {
          ++i;
          continue;
        }
        lone = true;
      }
      if (!lone && i < input.size()) continue;
      out += platform::Utf16ToUtf8(input.substr(start, i - start));
      if (lone) {
        out += default_char;
        used_default = true;
      }
      start = i + 1;
    }
  } else {
    std::string default_char = DefaultChar(*set, lpDefaultChar);
    bool best_fit = (dwFlags & WC_NO_BEST_FIT_CHARS) == 0;
    auto result = platform::EncodeForCodePage(set->code_page, input, best_fit, default_char, out,
                                              used_default);
    if (result == platform::EncodeResult::kFailed ||
        (result == platform::EncodeResult::kNoConverter &&
         !EncodeWithIconv(*set, input, default_char, out, used_default)))
      return Fail(ERROR_INVALID_PARAMETER);
  }
  if (lpUsedDefaultChar) *lpUsedDefaultChar = used_default ? TRUE : FALSE;
  if (out.size() > 0x7FFFFFFF) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  int needed = static_cast<int>(out.size());
  if (cbMultiByte == 0) return needed;
  if (needed > cbMultiByte) return Fail(ERROR_INSUFFICIENT_BUFFER);
  // The terminator is in `out` when the input counted one, as on Win32.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(lpMultiByteStr, out.data(), out.size());
  return needed;
}

UINT WINAPI GetACP() {
  return platform::AnsiCharset()->code_page;
}

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  auto set = platform::CharsetForCodePage(CodePage);
  if (!set) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return set->lead_bytes[TestChar] ? TRUE : FALSE;
}

BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo) {
  auto set = platform::CharsetForCodePage(CodePage);
  if (!set || !lpCPInfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CPINFO info{};
  info.DefaultChar[0] = '?';
  size_t used = 0;
  for (int first = 0; first < 256; ++first) {
    if (!set->lead_bytes[first] || (first > 0 && set->lead_bytes[first - 1])) continue;
    int last = first;
    while (last < 255 && set->lead_bytes[last + 1]) ++last;
    // Room for the pair and the two zeros that end the list.
    if (used + 2 > MAX_LEADBYTES - 2) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    info.LeadByte[used++] = static_cast<BYTE>(first);
    info.LeadByte[used++] = static_cast<BYTE>(last);
  }
  constexpr UINT kGb18030 = 54936;  // four-byte sequences beside its two-byte ones
  if (set->utf8 || set->code_page == kGb18030)
    info.MaxCharSize = 4;
  else
    info.MaxCharSize = used > 0 ? 2 : 1;
  *lpCPInfo = info;
  return TRUE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) {
  return IsDBCSLeadByteEx(CP_ACP, TestChar);
}
