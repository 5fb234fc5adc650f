#include "kernel/icu_library.h"

#include <dlfcn.h>
#include <unicode/uvernum.h>

#include <string>

namespace platform {
namespace {

// The library of the ICU whose headers the layer was built with; its functions carry the
// version in their names (ucnv_open_72).
constexpr const char* kLibrary = "libicuuc.so." U_ICU_VERSION_SHORT;

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  const std::string versioned = std::string(name) + "_" U_ICU_VERSION_SHORT;
  function = reinterpret_cast<Function>(dlsym(library, versioned.c_str()));
  return function != nullptr;
}

bool Load(IcuLibrary& icu) {
  // Kept open until exit: converters live in thread-local slots that close late.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  const bool complete = Resolve(library, "ucnv_open", icu.open) &&
                        Resolve(library, "ucnv_close", icu.close) &&
                        Resolve(library, "ucnv_reset", icu.reset) &&
                        Resolve(library, "ucnv_setFallback", icu.set_fallback) &&
                        Resolve(library, "ucnv_setFromUCallBack", icu.set_from_unicode_callback) &&
                        Resolve(library, "ucnv_setToUCallBack", icu.set_to_unicode_callback) &&
                        Resolve(library, "ucnv_fromUnicode", icu.from_unicode) &&
                        Resolve(library, "ucnv_toUnicode", icu.to_unicode) &&
                        Resolve(library, "ucnv_cbFromUWriteBytes", icu.callback_write_bytes) &&
                        Resolve(library, "ucnv_cbToUWriteUChars", icu.callback_write_units);
  if (!complete) dlclose(library);
  return complete;
}

}  // namespace

const IcuLibrary* LoadIcu() {
  static const IcuLibrary* const loaded = [] {
    static IcuLibrary icu{};
    return Load(icu) ? &icu : nullptr;
  }();
  return loaded;
}

}  // namespace platform
