// UTF-16 to a Windows code page and back as Windows converts them, best fit included unless
// the caller turns it off: the single-byte pages from Windows' own tables, code page 936
// through ICU's converter (loaded when first needed), whose fallbacks are Windows' best fit.
#pragma once

#include <string>
#include <string_view>

#include <win32/kernel.h>

namespace platform {

enum class EncodeResult { kDone, kNoConverter, kFailed };

// Appends the conversion of `input` to `out`. A character with no mapping (nor best fit,
// when `best_fit`) becomes `default_char` once for each UTF-16 unit it takes, as Win32
// does, and sets `used_default`. kNoConverter when the code page has no table here.
EncodeResult EncodeForCodePage(UINT code_page, std::u16string_view input, bool best_fit,
                               const std::string& default_char, std::string& out,
                               bool& used_default);

// Appends the conversion of `bytes` to `out` through the same table, so that what the
// encoder wrote comes back (code page 936's user-defined areas among it). A byte that starts
// no character of the table sets `invalid` and becomes what Windows gives it: '?' for code
// page 936, the page's own unit for a single-byte page. kNoConverter when the code page has
// no table here (or ICU cannot be loaded).
EncodeResult DecodeForCodePage(UINT code_page, std::string_view bytes, std::u16string& out,
                               bool& invalid);

}  // namespace platform
