// PNG images through GDI+: from "png" resources of the program or from files.
#pragma once

#include <win32/windows.h>

namespace Gdiplus {
class Image;
}

class BkPngPool {
 public:
  // The image of the "png" resource, cached; null (nothing cached) when it is missing.
  static Gdiplus::Image* Get(UINT id);
  // The image of the file, cached under exactly that path.
  static Gdiplus::Image* GetFromFile(LPCWSTR path);
};
