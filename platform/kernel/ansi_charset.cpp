#include "kernel/ansi_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <clocale>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <platform/no_destructor.h>

namespace platform {
namespace {

constexpr const char* kAsciiName = "ANSI_X3.4-1968";

struct KnownSet {
  UINT code_page;
  const char* iconv_name;
  const char* key;  // upper case without '-', '_' and '.'
};

// Windows numbers of the sets a locale can name. The first entry of a number is the set
// used when a caller names the number itself.
constexpr KnownSet kKnownSets[] = {
    {65001, "UTF-8", "UTF8"},
    {936, "GBK", "GBK"},
    {54936, "GB18030", "GB18030"},
    {950, "BIG5", "BIG5"},
    {950, "CP950", "CP950"},
    {950, "BIG5-HKSCS", "BIG5HKSCS"},
    {932, "CP932", "CP932"},
    {932, "SHIFT_JIS", "SHIFTJIS"},
    {932, "SJIS", "SJIS"},
    {949, "CP949", "CP949"},
    {949, "UHC", "UHC"},
    {51949, "EUC-KR", "EUCKR"},
    {51932, "EUC-JP", "EUCJP"},
    {874, "CP874", "CP874"},
    {1250, "CP1250", "CP1250"},
    {1251, "CP1251", "CP1251"},
    {1252, "CP1252", "CP1252"},
    {1253, "CP1253", "CP1253"},
    {1254, "CP1254", "CP1254"},
    {1255, "CP1255", "CP1255"},
    {1256, "CP1256", "CP1256"},
    {1257, "CP1257", "CP1257"},
    {1258, "CP1258", "CP1258"},
    {20127, kAsciiName, "ANSIX341968"},
    {20127, "ASCII", "ASCII"},
    {20866, "KOI8-R", "KOI8R"},
    {21866, "KOI8-U", "KOI8U"},
    {28591, "ISO-8859-1", "ISO88591"},
    {28592, "ISO-8859-2", "ISO88592"},
    {28595, "ISO-8859-5", "ISO88595"},
    {28597, "ISO-8859-7", "ISO88597"},
    {28605, "ISO-8859-15", "ISO885915"},
};

std::string KeyOf(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_' || c == '.') continue;
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

bool IconvKnows(const std::string& name) {
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// A byte starts a multi-byte character when on its own it is an incomplete sequence.
std::array<bool, 256> FindLeadBytes(const std::string& name) {
  std::array<bool, 256> lead{};
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return lead;
  for (int b = 0x80; b < 0x100; ++b) {
    char in = static_cast<char>(b);
    char out[16];
    char* in_ptr = &in;
    char* out_ptr = out;
    std::size_t in_left = 1, out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    lead[b] = r == static_cast<std::size_t>(-1) && errno == EINVAL;
  }
  iconv_close(cd);
  return lead;
}

// Converts in one call from a fresh state; false when iconv reports anything.
bool ConvertWhole(iconv_t cd, const char* in, std::size_t in_size, char* out,
                  std::size_t& out_size) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in_ptr = const_cast<char*>(in);
  char* out_ptr = out;
  std::size_t in_left = in_size, out_left = out_size;
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
    return false;
  if (iconv(cd, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
    return false;
  out_size -= out_left;
  return in_left == 0;
}

// Each ASCII character on its own and all of them in a row must come out as themselves in
// both directions; a set with shift sequences or other byte values for them fails.
bool KeepsAscii(const std::string& name) {
  iconv_t decode = iconv_open("UTF-16LE", name.c_str());
  if (decode == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_t encode = iconv_open(name.c_str(), "UTF-16LE");
  if (encode == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(decode);
    return false;
  }
  char bytes[128];
  char units[256];
  for (size_t c = 0; c < 128; ++c) {
    bytes[c] = static_cast<char>(c);
    units[2 * c] = static_cast<char>(c);
    units[2 * c + 1] = 0;
  }
  auto same = [](const char* got, std::size_t got_size, const char* want, std::size_t size) {
    return got_size == size && std::memcmp(got, want, size) == 0;
  };
  bool keeps = true;
  char out[512];
  for (size_t c = 0; c < 128 && keeps; ++c) {
    std::size_t size = sizeof out;
    keeps = ConvertWhole(decode, bytes + c, 1, out, size) && same(out, size, units + 2 * c, 2);
    size = sizeof out;
    keeps =
        keeps && ConvertWhole(encode, units + 2 * c, 2, out, size) && same(out, size, bytes + c, 1);
  }
  if (keeps) {
    std::size_t size = sizeof out;
    keeps = ConvertWhole(decode, bytes, sizeof bytes, out, size) &&
            same(out, size, units, sizeof units);
    size = sizeof out;
    keeps = keeps && ConvertWhole(encode, units, sizeof units, out, size) &&
            same(out, size, bytes, sizeof bytes);
  }
  iconv_close(encode);
  iconv_close(decode);
  return keeps;
}

std::shared_ptr<const Charset> MakeCharset(const std::string& name) {
  auto set = std::make_shared<Charset>();
  set->iconv_name = name;
  std::string key = KeyOf(name);
  for (const KnownSet& known : kKnownSets) {
    if (key == known.key) {
      set->code_page = known.code_page;
      break;
    }
  }
  set->utf8 = key == "UTF8";
  if (!set->utf8) set->lead_bytes = FindLeadBytes(name);
  set->ascii_compatible = set->utf8 || KeepsAscii(name);
  return set;
}

// The set that stands for the ANSI code page when a locale names `name`. An ASCII locale
// ("C", "POSIX", no locale variables at all) holds no character beyond ASCII, so a password
// in any other script would turn into '?': such a locale counts as UTF-8. Code page 936 is
// GBK, also when the locale names its GB2312 subset.
std::string AnsiSetFor(const std::string& name) {
  const std::string key = KeyOf(name);
  if (key == "ANSIX341968" || key == "ASCII" || key == "USASCII") return "UTF-8";
  if (key == "GB2312" || key == "EUCCN" || key == "CP936") return "GBK";
  return name;
}

std::string EnvironmentLocale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

class AnsiState {
 public:
  std::shared_ptr<const Charset> Current() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!current_) current_ = MakeCharset(AnsiSetFor(CharsetOfLocale(EnvironmentLocale())));
    return current_;
  }
  bool Override(std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name.empty()) {
      current_ = MakeCharset(AnsiSetFor(CharsetOfLocale(EnvironmentLocale())));
      return true;
    }
    std::string iconv_name(name);
    if (!IconvKnows(iconv_name)) return false;
    iconv_name = AnsiSetFor(iconv_name);
    current_ = MakeCharset(iconv_name);
    return true;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<const Charset> current_;
};

AnsiState& State() {
  static platform::NoDestructor<AnsiState> state;
  return *state;
}

}  // namespace

Charset::~Charset() {
  for (std::atomic<void*>* spare : {&spare_decoder, &spare_encoder})
    if (void* cd = spare->exchange(nullptr)) iconv_close(static_cast<iconv_t>(cd));
}

std::string CharsetOfLocale(const std::string& locale_name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, locale_name.c_str(), static_cast<locale_t>(nullptr));
  if (locale != static_cast<locale_t>(nullptr)) {
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    if (!codeset.empty() && IconvKnows(codeset)) return codeset;
  }
  // A locale that is not installed still names its set: "xx_YY.SET@modifier".
  std::size_t dot = locale_name.find('.');
  if (dot != std::string::npos) {
    std::string codeset = locale_name.substr(dot + 1, locale_name.find('@', dot) - dot - 1);
    if (!codeset.empty() && IconvKnows(codeset)) return codeset;
  }
  return kAsciiName;
}

std::shared_ptr<const Charset> AnsiCharset() {
  return State().Current();
}

std::shared_ptr<const Charset> CharsetForCodePage(UINT code_page) {
  if (code_page == CP_ACP || code_page == CP_OEMCP || code_page == CP_THREAD_ACP)
    return AnsiCharset();
  static const platform::NoDestructor<std::shared_ptr<const Charset>> utf8(MakeCharset("UTF-8"));
  if (code_page == CP_UTF8) return *utf8;
  std::shared_ptr<const Charset> ansi = AnsiCharset();
  if (ansi->code_page == code_page) return ansi;
  // Sets named by number are made once; probing their lead bytes is not free.
  static platform::NoDestructor<std::mutex> mutex;
  static platform::NoDestructor<std::map<UINT, std::shared_ptr<const Charset>>> by_number;
  std::lock_guard<std::mutex> lock(*mutex);
  auto found = by_number->find(code_page);
  if (found != by_number->end()) return found->second;
  std::shared_ptr<const Charset> set;
  for (const KnownSet& known : kKnownSets) {
    if (known.code_page == code_page) {
      if (IconvKnows(known.iconv_name)) set = MakeCharset(known.iconv_name);
      break;
    }
  }
  by_number->emplace(code_page, set);
  return set;
}

bool OverrideAnsiCharsetForTesting(std::string_view iconv_name) {
  return State().Override(iconv_name);
}

}  // namespace platform
