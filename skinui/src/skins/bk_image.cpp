/*
 * Reads a picture's attributes and draws pieces of its bitmap. Each drawing method ends in Blit,
 * which checks both rectangles, picks the GDI call for the mode and scales when the sizes differ.
 * DrawPicture treats the bitmap as a row of equally wide pictures, while CopyPart and StretchPart
 * name their source rectangle and draw nothing in alpha mode.
 */
#include <skinui/bk_image.h>

#include <cstring>
#include <string_view>

#include <skinui/bk_bmp_pool.h>
#include <skinui/bk_values.h>

HRESULT CBkImage::ApplyImageAttribute(LPCSTR name, LPCSTR value) {
  const std::string_view key(name == nullptr ? "" : name);
  if (value == nullptr) value = "";
  if (key == "src") {
    bitmap_ = BkBmpPool::GetBitmap(static_cast<UINT>(BkDecimal(value)));
  } else if (key == "subwidth") {
    sub_width_ = BkDecimal(value);
  } else if (key == "mode") {
    if (std::strcmp(value, "none") == 0)
      mode_ = BKIMAGE_MODE_PLAIN;
    else if (std::strcmp(value, "mask") == 0)
      mode_ = BKIMAGE_MODE_MASK;
    else if (std::strcmp(value, "alpha") == 0)
      mode_ = BKIMAGE_MODE_ALPHA;
    else
      return E_FAIL;
  } else if (key == "maskcolor") {
    mask_color_ = ParseColor(value);
  } else {
    return E_FAIL;
  }
  return S_OK;
}

SIZE CBkImage::GetBitmapSize() const {
  BITMAP info{};
  // A missing bitmap or a failed query gives 0 by 0, which DrawPicture takes as nothing to draw.
  if (bitmap_ == nullptr || GetObjectW(bitmap_, sizeof(info), &info) == 0) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

void CBkImage::DrawPicture(HDC dc, int x, int y, DWORD index) const {
  SIZE size = GetBitmapSize();
  if (bitmap_ == nullptr || size.cx <= 0) return;
  int width = sub_width_ > 0 ? sub_width_ : size.cx;
  // The division drops a partial last picture: a 70-pixel bitmap with a sub width of 16 holds 4,
  // so indexes 0 to 3 draw. A sub width above the bitmap's width gives 0 pictures.
  auto pictures = static_cast<DWORD>(size.cx / width);
  // Without a sub width the whole bitmap is the one picture, whatever index came in.
  if (sub_width_ <= 0) index = 0;
  if (index >= pictures) return;
  RECT dst{x, y, BkWrapAdd(x, width), BkWrapAdd(y, size.cy)};
  Blit(dc, dst, static_cast<int>(index) * width, 0, width, size.cy, true);
}

void CBkImage::CopyPart(HDC dc, int x, int y, int src_x, int src_y, int width, int height) const {
  RECT dst{x, y, BkWrapAdd(x, width), BkWrapAdd(y, height)};
  Blit(dc, dst, src_x, src_y, width, height, false);
}

void CBkImage::StretchPart(HDC dc, const RECT& dst, int src_x, int src_y, int src_width,
                           int src_height) const {
  Blit(dc, dst, src_x, src_y, src_width, src_height, false);
}

void CBkImage::Blit(HDC dc, const RECT& dst, int src_x, int src_y, int src_width, int src_height,
                    bool allow_alpha) const {
  const int width = BkWrapSub(dst.right, dst.left);
  const int height = BkWrapSub(dst.bottom, dst.top);
  if (bitmap_ == nullptr || width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return;
  BITMAP info{};
  if (GetObjectW(bitmap_, sizeof(info), &info) == 0) return;
  // Alpha blending needs 32 bits per pixel and a caller that allows it, which is DrawPicture
  // alone.
  if (mode_ == BKIMAGE_MODE_ALPHA && (!allow_alpha || info.bmBitsPixel != 32)) return;
  // Parts cut from outside the bitmap (edge widths larger than the bitmap) draw nothing.
  if (src_x < 0 || src_y < 0 || static_cast<long long>(src_x) + src_width > info.bmWidth ||
      static_cast<long long>(src_y) + src_height > info.bmHeight)
    return;

  HDC source = CreateCompatibleDC(dc);
  if (source == nullptr) return;
  HGDIOBJ previous = SelectObject(source, bitmap_);
  if (previous != nullptr) {
    switch (mode_) {
      case BKIMAGE_MODE_MASK:
        TransparentBlt(dc, dst.left, dst.top, width, height, source, src_x, src_y, src_width,
                       src_height, mask_color_);
        break;
      case BKIMAGE_MODE_ALPHA: {
        // A constant alpha of 255 leaves the blend to each pixel's own alpha; AlphaBlend expects
        // colours already multiplied by it.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, dst.left, dst.top, width, height, source, src_x, src_y, src_width,
                   src_height, blend);
        break;
      }
      default:
        if (width == src_width && height == src_height) {
          BitBlt(dc, dst.left, dst.top, width, height, source, src_x, src_y, SRCCOPY);
        } else {
          StretchBlt(dc, dst.left, dst.top, width, height, source, src_x, src_y, src_width,
                     src_height, SRCCOPY);
        }
        break;
    }
    // The bitmap has to leave the memory DC before that DC goes, or it could not be selected into
    // the next one.
    SelectObject(source, previous);
  }
  DeleteDC(source);
}
