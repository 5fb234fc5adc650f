#include "gdi/fontconfig_functions.h"

#include <dlfcn.h>

#include <cstdio>

namespace platform::gdi {
namespace {

// The runtime library of the fontconfig the program is built against (its soname).
constexpr char kFontconfigLibrary[] = "libfontconfig.so.1";

}  // namespace

std::unique_ptr<const FontconfigFunctions> LoadFontconfig(const char* library_name) {
  // Loaded for good: fontconfig keeps process-wide state until FcFini.
  void* library = ::dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "checkpass: fonts cannot be found: %s\n", ::dlerror());
    return nullptr;
  }
  auto functions = std::make_unique<FontconfigFunctions>();
  const char* missing = nullptr;
#define PLATFORM_FONTCONFIG_RESOLVE(name)                                         \
  functions->name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  if (!functions->name && !missing) missing = #name;
  PLATFORM_FONTCONFIG_FUNCTIONS(PLATFORM_FONTCONFIG_RESOLVE)
#undef PLATFORM_FONTCONFIG_RESOLVE
  if (missing) {
    std::fprintf(stderr, "checkpass: fonts cannot be found: %s lacks %s\n", library_name, missing);
    ::dlclose(library);
    return nullptr;
  }
  return functions;
}

const FontconfigFunctions* Fontconfig() {
  static const FontconfigFunctions* const functions = LoadFontconfig(kFontconfigLibrary).release();
  return functions;
}

void DestroyCharSet(FcCharSet* charset) {
  // A character set exists only when fontconfig loaded.
  if (charset) Fontconfig()->FcCharSetDestroy(charset);
}

}  // namespace platform::gdi
