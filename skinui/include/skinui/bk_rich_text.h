// The rich-text element: runs of formatted text with line breaks and links, wrapped inside
// the element's rectangle. Its content is a small XML markup (b, i, u, c, br, a).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <skinui/bk_style.h>
#include <skinui/bk_window.h>

class TiXmlElement;
class TiXmlNode;

// One laid-out link; the rectangle is in the hosting window's client coordinates.
struct BkRichLink {
  std::u16string text;
  int id = 0;
  RECT rect{0, 0, 0, 0};
};

class CBkRichText : public CBkWindow {
 public:
  BK_DECLARE_TAG("richtext")
  CBkRichText();
  ~CBkRichText() override;

  BOOL LoadFromXml(const TiXmlElement* element) override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  void ApplyCursor() override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  // Replaces the content by a deep copy of `element` (its attributes are not applied) and
  // forgets the links, which the next paint places anew.
  void LoadMarkup(const TiXmlElement* element);

  const TiXmlElement& GetMarkup() const { return *markup_; }
  // The content of `element` (its children, not its attributes) is the content shown now.
  bool HasContentOf(const TiXmlElement& element) const;
  // The markup text the content was last set from (BkSetRichText); empty once the content
  // came from anywhere else.
  const std::string& GetSourceText() const { return source_text_; }
  void SetSourceText(std::string_view text) { source_text_ = text; }
  const std::vector<BkRichLink>& GetLinks() const { return links_; }
  // Index into GetLinks(), -1 for none.
  int GetHoverLink() const { return hover_; }
  int GetPressedLink() const { return pressed_; }
  BOOL IsLaidOut() const { return laid_out_; }
  WORD GetDefaultFontKey() const { return default_font_key_; }
  const BkStyle& GetLinkStyle() const { return link_style_; }

 private:
  struct Pen {
    int x = 0;
    int y = 0;
  };
  void ForgetLinks();
  void Paint(HDC dc);
  void Render(HDC dc, const TiXmlElement& element, WORD font_key, Pen& pen);
  void LayOutText(HDC dc, const std::u16string& text, bool draw, Pen& pen) const;
  void PlaceLink(HDC dc, const TiXmlElement& anchor, Pen& pen);
  void DrawLinks(HDC dc);
  void NewLine(Pen& pen) const;
  void SetHover(int link);
  void NotifyLinkClick(const BkRichLink& link);
  int LinkAt(POINT point) const;

  std::unique_ptr<TiXmlElement> markup_;
  std::string source_text_;
  WORD default_font_key_ = 0;
  BkStyle link_style_;
  BOOL laid_out_ = FALSE;
  int hover_ = -1;
  int pressed_ = -1;
  std::vector<BkRichLink> links_;
};

// Finds an element by id in a host's sections, in the host's search order.
using BkElementFinder = std::function<CBkWindow*(int id)>;

// Replaces the content of the rich text `id` with `markup` (UTF-8 text inside a "richtext"
// element), repaints it and, when it is visible, shows it. The content it already shows
// changes nothing and repaints nothing. FALSE when there is no rich text of that id or the
// markup does not parse; the old content then stays.
BOOL BkSetRichText(const BkElementFinder& find, int id, std::string_view markup);
BOOL BkSetRichText(const BkElementFinder& find, int id, std::u16string_view markup);
