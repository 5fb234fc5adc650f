// ICU's converter functions, loaded from libicuuc when a code page first needs them rather
// than at start-up: a program in a UTF-8 or C locale never converts through ICU.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace platform {

struct IcuLibrary {
  decltype(&ucnv_open) open;
  decltype(&ucnv_close) close;
  decltype(&ucnv_reset) reset;
  decltype(&ucnv_setFallback) set_fallback;
  decltype(&ucnv_setFromUCallBack) set_from_unicode_callback;
  decltype(&ucnv_setToUCallBack) set_to_unicode_callback;
  decltype(&ucnv_fromUnicode) from_unicode;
  decltype(&ucnv_toUnicode) to_unicode;
  decltype(&ucnv_cbFromUWriteBytes) callback_write_bytes;
  decltype(&ucnv_cbToUWriteUChars) callback_write_units;
};

// The functions, loaded once; null when the library or one of them cannot be loaded.
const IcuLibrary* LoadIcu();

}  // namespace platform
