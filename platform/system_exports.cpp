// Functions that callers look up by name in the system modules ("msimg32.dll",
// "user32.dll") through LoadLibraryW and GetProcAddress. This object is linked into every
// program that links the platform library, so the registrations always run.

#include <win32/windows.h>

#include "kernel/system_modules.h"

namespace {

// Erases the signature; callers cast the looked-up address back to the real type.
template <class Function>
void (*Untyped(Function* function))() {
  return reinterpret_cast<void (*)()>(function);
}

// msimg32.dll
const platform::SystemExport kGradientFill(u"msimg32.dll", "GradientFill", Untyped(&GradientFill));
const platform::SystemExport kAlphaBlend(u"msimg32.dll", "AlphaBlend", Untyped(&AlphaBlend));
const platform::SystemExport kTransparentBlt(u"msimg32.dll", "TransparentBlt",
                                             Untyped(&TransparentBlt));

}  // namespace
