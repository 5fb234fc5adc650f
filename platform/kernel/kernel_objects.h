// The process-wide table behind the kernel HANDLEs (files, mutexes): CloseHandle removes
// an object from it, whatever its kind.
#pragma once

#include <memory>

#include <win32/kernel.h>

#include "core/handle_table.h"

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

HandleTable<KernelObject>& KernelObjects();

HANDLE AddKernelObject(std::unique_ptr<KernelObject> object);

// The object of that kind behind the handle, or null (ERROR_INVALID_HANDLE is then set).
template <class Kind>
Kind* FindKernelObject(HANDLE handle) {
  Kind* object = dynamic_cast<Kind*>(KernelObjects().Find(HandleValue(handle)));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace platform
