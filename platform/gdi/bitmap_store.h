// Making bitmap objects inside the drawing layer.
#pragma once

#include <win32/gdi.h>

#include "gdi/image_decode.h"

namespace platform::gdi {

// A new black bitmap; bits_pixel 1 makes it monochrome.
HBITMAP NewBitmap(int width, int height, int bits_pixel);
// A bitmap holding the picture, reporting its source depth.
HBITMAP BitmapFromImage(const DecodedImage& image);

}  // namespace platform::gdi
