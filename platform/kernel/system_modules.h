// The registry of system modules: functions that callers look up at run time by module and
// export name ("msimg32.dll" / "GradientFill") are registered here by the upper layers, from
// static initialisers in platform/system_exports.cpp. LoadLibraryW, GetModuleHandleW and
// GetProcAddress answer for those modules from this registry.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <win32/kernel.h>

namespace platform {

class SystemModules {
 public:
  // The process-wide registry (made on first use, so static initialisers may use it).
  static SystemModules& Get();

  // Adds (or replaces) an export of the module; the module exists from its first export on.
  // Module names compare without case; "user32" and "user32.dll" are the same module.
  void Add(std::u16string_view module, std::string_view function, FARPROC address);

  // The module's handle, or null when nothing was registered under that name.
  HMODULE Find(std::u16string_view module) const;
  // True for a handle that Find gave out.
  bool Owns(HMODULE module) const;
  // The export's address, or null.
  FARPROC Lookup(HMODULE module, std::string_view function) const;
  // The module's name as first registered (empty for a handle it does not own).
  std::u16string Name(HMODULE module) const;

  // The canonical key of a module name: lower case, ".dll" added when there is no suffix.
  static std::u16string Key(std::u16string_view module);

  SystemModules() = default;
  SystemModules(const SystemModules&) = delete;
  SystemModules& operator=(const SystemModules&) = delete;

 private:
  struct Module {
    std::u16string name;
    HMODULE handle;
    std::map<std::string, FARPROC, std::less<>> exports;
  };
  mutable std::mutex mutex_;
  std::map<std::u16string, Module, std::less<>> modules_;
};

// One registration, for use as a static object:
//   static const platform::SystemExport kGradientFill(u"msimg32.dll", "GradientFill",
//                                                     &GradientFill);
class SystemExport {
 public:
  template <class Function>
  SystemExport(const char16_t* module, const char* function, Function* address)
      : SystemExport(module, function, reinterpret_cast<FARPROC>(address), 0) {}

 private:
  SystemExport(const char16_t* module, const char* function, FARPROC address, int);
};

}  // namespace platform
