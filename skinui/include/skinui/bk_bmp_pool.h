// Bitmap resources of the program, loaded once.
#pragma once

#include <win32/windows.h>

class BkBmpPool {
 public:
  // NULL (and nothing cached) when the resource is missing.
  static HBITMAP GetBitmap(UINT id);
};
