// Module handles: the program's own, the system modules' (see system_modules.h) and those
// of shared libraries loaded with dlopen.
#pragma once

#include <win32/kernel.h>

namespace platform {

// The handle GetModuleHandleW(NULL) gives.
HMODULE ProgramModule();

// True for the program's handle (and for null, which means the program where a module
// argument is optional).
inline bool IsProgramModule(HMODULE module) {
  return module == nullptr || module == ProgramModule();
}

// True for a handle of a loaded library or a registered system module.
bool IsLoadedModule(HMODULE module);

}  // namespace platform
