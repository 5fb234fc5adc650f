// A bitmap of the bitmap pool with the options the bitmap skins draw it with.
#pragma once

#include <win32/windows.h>

#define BKIMAGE_MODE_PLAIN 0
#define BKIMAGE_MODE_MASK 1
#define BKIMAGE_MODE_ALPHA 2

class CBkImage {
 public:
  // "src", "subwidth", "mode", "maskcolor"; E_FAIL for other names and unknown modes.
  HRESULT ApplyImageAttribute(LPCSTR name, LPCSTR value);

  HBITMAP GetBitmap() const { return bitmap_; }
  void SetBitmap(HBITMAP bitmap) { bitmap_ = bitmap; }
  int GetSubWidth() const { return sub_width_; }
  int GetMode() const { return mode_; }
  COLORREF GetMaskColor() const { return mask_color_; }
  // The bitmap's size, (0, 0) without one.
  SIZE GetBitmapSize() const;

  // Picture `index` (or the whole bitmap when the picture width is 0) unscaled at (x, y).
  // An index past the last picture draws nothing. Alpha mode needs a 32 bpp bitmap.
  void DrawPicture(HDC dc, int x, int y, DWORD index) const;
  // Any source rectangle, unscaled; nothing in alpha mode.
  void CopyPart(HDC dc, int x, int y, int src_x, int src_y, int width, int height) const;
  // Any source rectangle stretched to any destination; nothing in alpha mode.
  void StretchPart(HDC dc, const RECT& dst, int src_x, int src_y, int src_width,
                   int src_height) const;

 private:
  void Blit(HDC dc, const RECT& dst, int src_x, int src_y, int src_width, int src_height,
            bool allow_alpha) const;

  HBITMAP bitmap_ = nullptr;
  int sub_width_ = 0;
  int mode_ = BKIMAGE_MODE_PLAIN;
  COLORREF mask_color_ = 0xFF00FF;
};
