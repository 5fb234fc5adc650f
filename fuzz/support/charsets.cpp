/*
 * Points the ANSI code page at the one a target asks for, calling the platform's override only on
 * a change.
 */
#include "fuzz/support/charsets.h"

#include <optional>

#include "fuzz/support/fuzz_input.h"
#include "platform/kernel/ansi_charset.h"

namespace fuzzing {

void UseCharset(Charset charset) {
  static std::optional<Charset> current;
  if (current == charset) return;
  if (!platform::OverrideAnsiCharsetForTesting(charset == Charset::kGbk ? "GBK" : "UTF-8")) {
    PropertyFailed("charsets", "iconv does not know the code page");
  }
  // Set only after the override succeeded, so it never names a failed charset.
  current = charset;
}

}  // namespace fuzzing
