#include "querylib/exchange/curl_functions.h"

#include <dlfcn.h>

namespace querylib {
namespace {

// The runtime library of the libcurl the library is built against (its soname).
constexpr char kCurlLibrary[] = "libcurl.so.4";

// A function the process already provides globally (a preloaded libcurl, or a program that
// puts its own in front) comes first, as it would for a library linked with libcurl.
template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
  void* address = ::dlsym(RTLD_DEFAULT, name);
  if (!address) address = ::dlsym(library, name);
  function = reinterpret_cast<Function>(address);
  return function != nullptr;
}

const CurlFunctions* Load() {
  // Loaded for good: libcurl and its TLS library keep process-wide state and exit handlers.
  void* library = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static CurlFunctions functions;
  const bool all = Resolve(library, "curl_easy_init", functions.easy_init) &&
                   Resolve(library, "curl_easy_setopt", functions.easy_setopt) &&
                   Resolve(library, "curl_easy_perform", functions.easy_perform) &&
                   Resolve(library, "curl_easy_getinfo", functions.easy_getinfo) &&
                   Resolve(library, "curl_easy_cleanup", functions.easy_cleanup) &&
                   Resolve(library, "curl_slist_append", functions.slist_append) &&
                   Resolve(library, "curl_slist_free_all", functions.slist_free_all);
  return all ? &functions : nullptr;
}

}  // namespace

const CurlFunctions* Curl() {
  static const CurlFunctions* const functions = Load();
  return functions;
}

}  // namespace querylib
