// The character set that stands for the ANSI code page: the set of the locale named by the
// environment (LC_ALL, then LC_CTYPE, then LANG), read without touching the process's
// global locale and fixed at first use. An ASCII locale counts as UTF-8, and code page 936
// converts as GBK whichever of its names the locale uses.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include <win32/kernel.h>

namespace platform {

struct Charset {
  std::string iconv_name;  // as iconv knows it, e.g. "UTF-8", "GBK", "ANSI_X3.4-1968"
  UINT code_page = 0;      // the Windows number (0 when it has none)
  bool utf8 = false;
  // Bytes 0x00-0x7F stand for U+0000-U+007F one for one, both ways and in any order, so
  // pure ASCII text converts by copying (probed with iconv; true for UTF-8).
  bool ascii_compatible = false;
  // Bytes that start a multi-byte character (all false for UTF-8 and single-byte sets).
  std::array<bool, 256> lead_bytes{};
  // One spare iconv descriptor for each direction, left by a conversion for the next one
  // (opening one costs more than converting a short text). A conversion takes the spare, so
  // no two threads share one, or opens its own when there is none, and leaves it here when
  // the slot is empty. Sets live until exit, so conversions in static destructors still
  // work; the spares are closed with the set.
  mutable std::atomic<void*> spare_decoder{nullptr};  // the set to UTF-16LE
  mutable std::atomic<void*> spare_encoder{nullptr};  // UTF-16LE to the set

  Charset() = default;
  ~Charset();
  Charset(const Charset&) = delete;
  Charset& operator=(const Charset&) = delete;
};

// The ANSI set now in use.
std::shared_ptr<const Charset> AnsiCharset();

// The set for a code page argument: the ANSI set for CP_ACP, CP_OEMCP and CP_THREAD_ACP,
// a fixed UTF-8 set for CP_UTF8, the set of a known Windows number, or null.
std::shared_ptr<const Charset> CharsetForCodePage(UINT code_page);

// Tests: makes the named set (e.g. "GBK") the ANSI set of this process, as a locale naming
// it would (an ASCII set counts as UTF-8, GB2312 as GBK); an empty name goes back to the
// environment's set. False when iconv does not know the set.
bool OverrideAnsiCharsetForTesting(std::string_view iconv_name);

// The set a locale name stands for ("zh_CN.GBK" -> "GBK"; "C" -> "ANSI_X3.4-1968").
std::string CharsetOfLocale(const std::string& locale_name);

}  // namespace platform
