// The rich text's configuration, content and mouse handling.
#include <skinui/bk_rich_text.h>

#include <string_view>

#include <tinyxml.h>

#include <skinui/bk_notify.h>
#include <skinui/bk_values.h>

// markup_ is never null: here and in LoadMarkup an empty element stands for no content, so
// comparing and painting can dereference it without a check.
CBkRichText::CBkRichText() : markup_(std::make_unique<TiXmlElement>("")) {}

CBkRichText::~CBkRichText() = default;

BOOL CBkRichText::LoadFromXml(const TiXmlElement* element) {
  if (!CBkWindow::LoadFromXml(element)) return FALSE;
  LoadMarkup(element);
  return TRUE;
}

HRESULT CBkRichText::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "defaultfont") {
    default_font_key_ = static_cast<WORD>(ParseHex(value));
  } else if (key == "linkclass") {
    link_style_ = BkStylePool::Get(value == nullptr ? "" : value);
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// These fields belong together. hover_ and pressed_ are indexes into links_, so leaving them set
// after the clear would make SetHover or a button release read past the end. With laid_out_ off,
// the next paint places the links again.
void CBkRichText::ForgetLinks() {
  links_.clear();
  laid_out_ = FALSE;
  hover_ = -1;
  pressed_ = -1;
}

void CBkRichText::LoadMarkup(const TiXmlElement* element) {
  ForgetLinks();
  source_text_.clear();
  if (element == nullptr) {
    markup_ = std::make_unique<TiXmlElement>("");
    return;
  }
  // Clone copies the whole subtree, so the content does not depend on how long the caller's
  // document lives.
  std::unique_ptr<TiXmlNode> copy(element->Clone());
  if (copy != nullptr && copy->ToElement() != nullptr) {
    // Ownership passes from copy to markup_ here. ToElement was checked first, because a null
    // result after release would leak the node.
    markup_.reset(copy.release()->ToElement());
  } else {
    markup_ = std::make_unique<TiXmlElement>("");
  }
}

namespace {

// The children of an element as markup text.
std::string ContentText(const TiXmlElement& element) {
  TiXmlPrinter printer;
  // Stream printing adds no indentation or line breaks, so the text depends on the content alone.
  printer.SetStreamPrinting();
  for (const TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling())
    child->Accept(&printer);
  return printer.Str();
}

}  // namespace

// Only the children are compared; the tag and attributes of the two outer elements do not count.
// Because this is a text comparison, a different attribute order inside the children counts as a
// difference.
bool CBkRichText::HasContentOf(const TiXmlElement& element) const {
  return ContentText(*markup_) == ContentText(element);
}

void CBkRichText::ApplyCursor() {
  SetCursor(LoadCursorW(nullptr, hover_ >= 0 ? IDC_HAND : IDC_ARROW));
}

// The first hit wins if rectangles overlap. Before the first paint there are no records, so every
// point gives -1.
int CBkRichText::LinkAt(POINT point) const {
  for (std::size_t i = 0; i < links_.size(); ++i) {
    if (PtInRect(&links_[i].rect, point)) return static_cast<int>(i);
  }
  return -1;
}

void CBkRichText::SetHover(int link) {
  // Mouse moves within the same link stop here and cause no repaint.
  if (link == hover_) return;
  // The link being left and the one being entered both look different afterwards, so each needs
  // its own repaint.
  if (hover_ >= 0) RequestRepaint(links_[static_cast<std::size_t>(hover_)].rect);
  hover_ = link;
  if (hover_ >= 0) RequestRepaint(links_[static_cast<std::size_t>(hover_)].rect);
}

// The click record the host uses, sent to the owner dialog of the hosting window.
void CBkRichText::NotifyLinkClick(const BkRichLink& link) {
  HWND host = GetHostWindow();
  // Without a living host that has a parent, the click is dropped silently.
  if (host == nullptr || !IsWindow(host)) return;
  HWND owner = ::GetParent(host);
  if (owner == nullptr) return;
  const int control_id = GetDlgCtrlID(host);
  BkClickNotify notify{};
  notify.hdr.hwndFrom = host;
  notify.hdr.idFrom = static_cast<UINT_PTR>(control_id);
  notify.hdr.code = NOTIFY_CLICK;
  notify.id = static_cast<UINT>(link.id);
  notify.tag = GetTagName();
  SendMessageW(owner, WM_NOTIFY, static_cast<WPARAM>(control_id),
               reinterpret_cast<LPARAM>(&notify));
}

BOOL CBkRichText::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_PAINT:
      Paint(reinterpret_cast<HDC>(wparam));
      break;
    case WM_MOUSEMOVE:
      SetHover(LinkAt(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}));
      break;
    case WM_LBUTTONDOWN:
      // Relies on an earlier mouse move having set hover_; the press position itself is not
      // tested.
      if (hover_ >= 0) pressed_ = hover_;
      break;
    case WM_LBUTTONUP: {
      const int pressed = pressed_;
      // Cleared before the notification, so that a release handled during it finds no press
      // pending.
      pressed_ = -1;
      // A click needs press and release on the same link: pressing link 0, moving to link 1 and
      // releasing there sends nothing.
      if (pressed >= 0 && pressed == hover_) {
        // Copied: the receiver may replace the content and with it the link records.
        const BkRichLink link = links_[static_cast<std::size_t>(pressed)];
        NotifyLinkClick(link);
      }
      break;
    }
    case WM_MOUSELEAVE:
      SetHover(-1);
      break;
    case WM_WINDOWPOSCHANGED:
      CBkWindow::ProcessMessage(message, wparam, lparam, result);
      // The link rectangles were computed for the old position, so they are dropped once the base
      // class has handled the move.
      ForgetLinks();
      break;
    default:
      return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
