/*
 * Creates fonts on demand from a 16-bit key and caches them, deriving them from one base font. The
 * low three bits choose bold, underline and italic, the high byte changes the size, and key 0 is
 * the base font. Callers share the handles and must not delete them.
 */
#include <skinui/bk_font_pool.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <platform/no_destructor.h>

namespace {

class FontPool {
 public:
  FontPool() {
    RebuildBase();
    fonts_[0] = CreateFontIndirectW(&base_);
  }

  HFONT Get(WORD key) {
    auto found = fonts_.find(key);
    if (found != fonts_.end() && found->second != nullptr) return found->second;
    LOGFONTW font = base_;
    font.lfWeight = (key & 0x4) ? FW_BOLD : FW_NORMAL;
    font.lfUnderline = (key & 0x2) ? 1 : 0;
    font.lfItalic = (key & 0x1) ? 1 : 0;
    // A negative height is a character height, so subtracting enlarges the font. From -11, key
    // 0x0204 gives bold at -13, while 0xFE00 holds -2 and gives -9.
    font.lfHeight = base_height_ - static_cast<signed char>(key >> 8);
    HFONT created = CreateFontIndirectW(&font);
    if (created != nullptr) fonts_[key] = created;
    return created;
  }

  void Reset() {
    face_ = u"宋体";
    base_height_ = -12;
    RebuildBase();
    HFONT old = fonts_[0];
    fonts_[0] = CreateFontIndirectW(&base_);
    // Handles fetched earlier for key 0 end here; their holders must call GetFont again.
    if (old != nullptr) DeleteObject(old);
  }

 private:
  // The base is DEFAULT_GUI_FONT with the base face, the base height and antialiasing.
  void RebuildBase() {
    base_ = LOGFONTW{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(base_), &base_);
    base_.lfHeight = base_height_;
    std::u16string face = face_.substr(0, LF_FACESIZE - 1);
    std::fill(std::begin(base_.lfFaceName), std::end(base_.lfFaceName), u'\0');
    face.copy(base_.lfFaceName, face.size());
    base_.lfQuality = ANTIALIASED_QUALITY;
  }

  std::unordered_map<WORD, HFONT> fonts_;
  LOGFONTW base_{};
  std::u16string face_ = u"Tahoma";
  LONG base_height_ = -11;
};

FontPool& Pool() {
  static platform::NoDestructor<FontPool> pool;
  return *pool;
}

}  // namespace

HFONT BkFontPool::GetFont(WORD key) {
  return Pool().Get(key);
}

void BkFontPool::ResetDefaultFont() {
  Pool().Reset();
}
