/*
 * Draws a frame from one bitmap: corners are copied as they are, edges are stretched from a single
 * row or column, and the centre is a plain colour rather than part of the bitmap. parts_ says
 * which sides exist. A missing side loses its edge and both its corners, and the inner rectangle
 * then reaches the target's own edge there.
 */
#include <cstring>
#include <string_view>

#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

namespace {

struct PartWord {
  const char* word;
  DWORD bits;
};

// Each word replaces the whole set of side bits that Draw tests with the BKFRAME_ masks.
constexpr PartWord kPartWords[] = {
    {"all", 0x2F},  {"top", 0x2B},    {"middle", 0x2A}, {"bottom", 0x2E},
    {"left", 0x0F}, {"center", 0x07}, {"right", 0x27},
};

}  // namespace

HRESULT CBkSkinImgFrame::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = image_.ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (value == nullptr) value = "";
  if (key == "left") {
    left_ = BkDecimal(value);
  } else if (key == "top") {
    top_ = BkDecimal(value);
  } else if (key == "crbg") {
    centre_ = ParseColor(value);
  } else if (key == "part") {
    for (const PartWord& part : kPartWords) {
      if (std::strcmp(value, part.word) == 0) {
        parts_ = part.bits;
        return S_OK;
      }
    }
    // An unknown word leaves the earlier parts_ in place.
    return E_FAIL;
  } else {
    return E_FAIL;
  }
  return S_OK;
}

void CBkSkinImgFrame::Draw(HDC dc, RECT rect, DWORD) {
  if (image_.GetBitmap() == nullptr) return;
  const SIZE size = image_.GetBitmapSize();
  const int L = left_, T = top_;
  // One column and one row stay between the slices for stretching: a bitmap 21 wide with L 10
  // gives R 10 and keeps column 10.
  const int R = BkWrapSub(BkWrapSub(size.cx, L), 1), B = BkWrapSub(BkWrapSub(size.cy, T), 1);
  const bool top = parts_ & BKFRAME_TOP, bottom = parts_ & BKFRAME_BOTTOM;
  const bool left = parts_ & BKFRAME_LEFT, right = parts_ & BKFRAME_RIGHT;

  RECT inner = rect;
  if (left) inner.left = BkWrapAdd(inner.left, L);
  if (top) inner.top = BkWrapAdd(inner.top, T);
  if (bottom) inner.bottom = BkWrapSub(inner.bottom, B);
  if (right) inner.right = BkWrapSub(inner.right, R);
  // The right and bottom slices start just past that strip, at column 11 in the same example.
  const int L1 = BkWrapAdd(L, 1), T1 = BkWrapAdd(T, 1);

  if (top && left) image_.CopyPart(dc, rect.left, rect.top, 0, 0, L, T);
  if (top && right) image_.CopyPart(dc, inner.right, rect.top, L1, 0, R, T);
  if (bottom && left) image_.CopyPart(dc, rect.left, inner.bottom, 0, T1, L, B);
  if (bottom && right) image_.CopyPart(dc, inner.right, inner.bottom, L1, T1, R, B);
  // Edges span the inner bounds: in a target 100 wide with L and R 10, the top edge is 80 wide.
  if (top) {
    image_.StretchPart(dc, RECT{inner.left, rect.top, inner.right, BkWrapAdd(rect.top, T)}, L, 0, 1,
                       T);
  }
  if (left) {
    image_.StretchPart(dc, RECT{rect.left, inner.top, BkWrapAdd(rect.left, L), inner.bottom}, 0, T,
                       L, 1);
  }
  if (bottom) {
    image_.StretchPart(dc, RECT{inner.left, BkWrapSub(rect.bottom, B), inner.right, rect.bottom}, L,
                       T1, 1, B);
  }
  if (right) {
    image_.StretchPart(dc, RECT{inner.right, inner.top, BkWrapAdd(inner.right, R), inner.bottom},
                       L1, T, R, 1);
  }
  if (centre_ != CLR_INVALID) BkFillSolid(dc, inner, centre_);
}

SIZE CBkSkinImgFrame::GetSkinSize() {
  return SIZE{0, 0};
}

BOOL CBkSkinImgFrame::IgnoreState() {
  return image_.IgnoreState();
}
