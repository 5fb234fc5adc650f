#include "kernel/kernel_objects.h"
#include <platform/no_destructor.h>

namespace platform {

HandleTable<KernelObject>& KernelObjects() {
  // Values from 0x20000 on in steps of 4: never null, never INVALID_HANDLE_VALUE.
  // Never destroyed, so that static destructors elsewhere may still close handles.
  static platform::NoDestructor<HandleTable<KernelObject>> table(0x20000, 4);
  return *table;
}

HANDLE AddKernelObject(std::unique_ptr<KernelObject> object) {
  return MakeHandle<HANDLE>(KernelObjects().Add(std::move(object)));
}

}  // namespace platform

BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (!platform::KernelObjects().Remove(platform::HandleValue(hObject))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
