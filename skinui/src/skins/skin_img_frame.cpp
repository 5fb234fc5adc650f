#include <cstring>
#include <string_view>

#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

namespace {

struct PartWord {
  const char* word;
  DWORD bits;
};

constexpr PartWord kPartWords[] = {
    {"all", 0x2F},    {"top", 0x2B},    {"middle", 0x2A}, {"bottom", 0x2E},
    {"left", 0x0F},   {"center", 0x07}, {"right", 0x27},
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
  const int R = size.cx - L - 1, B = size.cy - T - 1;
  const bool top = parts_ & BKFRAME_TOP, bottom = parts_ & BKFRAME_BOTTOM;
  const bool left = parts_ & BKFRAME_LEFT, right = parts_ & BKFRAME_RIGHT;

  RECT inner = rect;
  if (left) inner.left += L;
  if (top) inner.top += T;
  if (bottom) inner.bottom -= B;
  if (right) inner.right -= R;
  const int inner_width = inner.right - inner.left;
  const int inner_height = inner.bottom - inner.top;

  if (top && left) image_.CopyPart(dc, rect.left, rect.top, 0, 0, L, T);
  if (top && right) image_.CopyPart(dc, inner.right, rect.top, L + 1, 0, R, T);
  if (bottom && left) image_.CopyPart(dc, rect.left, inner.bottom, 0, T + 1, L, B);
  if (bottom && right) image_.CopyPart(dc, inner.right, inner.bottom, L + 1, T + 1, R, B);
  if (top) {
    image_.StretchPart(dc, RECT{inner.left, rect.top, inner.left + inner_width, rect.top + T},
                       L, 0, 1, T);
  }
  if (left) {
    image_.StretchPart(dc, RECT{rect.left, inner.top, rect.left + L, inner.top + inner_height},
                       0, T, L, 1);
  }
  if (bottom) {
    image_.StretchPart(dc, RECT{inner.left, rect.bottom - B, inner.left + inner_width, rect.bottom},
                       L, T + 1, 1, B);
  }
  if (right) {
    image_.StretchPart(dc, RECT{inner.right, inner.top, inner.right + R, inner.top + inner_height},
                       L + 1, T, R, 1);
  }
  if (centre_ != CLR_INVALID) BkFillSolid(dc, inner, centre_);
}

SIZE CBkSkinImgFrame::GetSkinSize() { return SIZE{0, 0}; }

BOOL CBkSkinImgFrame::IgnoreState() { return image_.IgnoreState(); }
