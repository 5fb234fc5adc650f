// The six skin classes.
#pragma once

#include <string>

#include <skinui/bk_image.h>
#include <skinui/bk_skin_base.h>

namespace Gdiplus {
class Image;
}

// "imglst": pictures of equal width side by side; the state is the picture index.
class CBkImageSkin : public CBkSkinBase, public CBkImage {
 public:
  BK_DECLARE_TAG("imglst")
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  void Draw(HDC dc, RECT rect, DWORD state) override;
  SIZE GetSkinSize() override;
  BOOL IgnoreState() override;
};

// Edge bits of the "part" attribute of "imgframe".
#define BKFRAME_TOP 0x01
#define BKFRAME_BOTTOM 0x04
#define BKFRAME_LEFT 0x08
#define BKFRAME_RIGHT 0x20

// "imgframe": a nine-part frame around one stretchable row and column.
class CBkSkinImgFrame : public CBkSkinBase {
 public:
  BK_DECLARE_TAG("imgframe")
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  void Draw(HDC dc, RECT rect, DWORD state) override;
  SIZE GetSkinSize() override;
  BOOL IgnoreState() override;

  DWORD GetParts() const { return parts_; }

 private:
  CBkImageSkin image_;
  int left_ = 0;
  int top_ = 0;
  COLORREF centre_ = CLR_INVALID;
  DWORD parts_ = 0x2F;
};

// "imghorzex": left cap, stretched middle column, right cap, at the bitmap's height.
class CBkSkinImgHorzExtend : public CBkSkinBase {
 public:
  BK_DECLARE_TAG("imghorzex")
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  void Draw(HDC dc, RECT rect, DWORD state) override;
  SIZE GetSkinSize() override;
  BOOL IgnoreState() override;

 private:
  CBkImageSkin image_;
  int left_ = 0;
};

// "button": a colour-drawn button with a vertical gradient per state and a border.
class CBkSkinButton : public CBkSkinBase {
 public:
  BK_DECLARE_TAG("button")
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  void Draw(HDC dc, RECT rect, DWORD state) override;
  SIZE GetSkinSize() override;
  BOOL IgnoreState() override;

 private:
  BOOL no_paint_ = FALSE;
  BOOL only_hover_ = FALSE;
  BOOL no_border_ = FALSE;
  COLORREF bg_ = 0xEEEEEE;
  COLORREF border_ = 0x707070;
  COLORREF up_ = 0xEEEEEE;
  COLORREF up_hover_ = 0xEEEEEE;
  COLORREF up_push_ = 0xCECECE;
  COLORREF down_ = 0xD6D6D6;
  COLORREF down_hover_ = 0xE0E0E0;
  COLORREF down_push_ = 0xC0C0C0;
};

// "gradation": a two-colour gradient over a length, the end colour beyond it.
class CBkSkinGradation : public CBkSkinBase {
 public:
  BK_DECLARE_TAG("gradation")
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  void Draw(HDC dc, RECT rect, DWORD state) override;
  SIZE GetSkinSize() override;
  BOOL IgnoreState() override;

 private:
  COLORREF from_ = CLR_INVALID;
  COLORREF to_ = CLR_INVALID;
  BOOL vertical_ = FALSE;
  int size_ = 0;
};

// "png": a PNG strip drawn through GDI+; the state is the picture index.
class CBkPngSkin : public CBkSkinBase {
 public:
  BK_DECLARE_TAG("png")
  BOOL LoadFromXml(const TiXmlElement* element) override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  void Draw(HDC dc, RECT rect, DWORD state) override;
  SIZE GetSkinSize() override;
  BOOL IgnoreState() override;

 private:
  UINT resource_id_ = 0;
  std::u16string file_;
  int sub_width_ = 0;
  Gdiplus::Image* image_ = nullptr;
};

// Fills `rect` with a two-colour gradient through msimg32's GradientFill, looked up each
// time; nothing when the module or the function is missing.
void BkGradientFill(HDC dc, const RECT& rect, COLORREF from, COLORREF to, BOOL vertical);

// Fills `rect` with a colour the way the framework fills: ExtTextOutW with ETO_OPAQUE,
// the DC's background colour restored afterwards.
void BkFillSolid(HDC dc, const RECT& rect, COLORREF colour);

class BkSkinPool {
 public:
  // Rebuilds the table from resource 100; FALSE when it cannot be read or parsed.
  static BOOL Load();
  static BOOL LoadXmlText(const char* xml);
  // The skin of that name, or null.
  static CBkSkinBase* Get(const std::string& name);
  // A new skin of the class whose tag is `tag`, with its defaults; null for other tags.
  static CBkSkinBase* Create(LPCSTR tag);
};
