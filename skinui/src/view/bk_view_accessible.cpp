// The view's elements as assistive technology sees them. A password box shows only as many
// bullets as it holds characters: its text is never read here.
#include <skinui/bk_real_wnd.h>
#include <skinui/bk_rich_text.h>
#include <skinui/bk_values.h>
#include <skinui/bk_view.h>

#include <tinyxml.h>

namespace {

// Flattens the visible elements of the header, body and footer into the node list that the
// accessibility bridge sends. DescribeAccessibleTree collects them in document order, skipping
// whatever lies inside a hidden panel, and gives each supported kind a role, name and text; the
// others are left out. The order matters, because an edit box takes its name from the last label
// collected before it.
void CollectVisible(CBkPanel& panel, std::vector<CBkWindow*>& out) {
  for (std::size_t i = 0; i < panel.GetChildCount(); ++i) {
    CBkWindow* child = panel.GetChild(i);
    if (!child->IsVisible()) continue;
    out.push_back(child);
    if (auto* inner = dynamic_cast<CBkPanel*>(child)) CollectVisible(*inner, out);
  }
}

// A label's text without the colon that ends it ("Pass:", "口令：").
std::string LabelName(const std::u16string& text) {
  std::u16string name = text;
  // Trailing spaces go too, so "Pass: " becomes "Pass"; a text made of nothing else ends up empty.
  while (!name.empty() && (name.back() == u':' || name.back() == u'：' || name.back() == u' '))
    name.pop_back();
  return BkUtf16ToUtf8(name);
}

// Joins the text nodes at any depth in document order and drops the tags around them.
void PlainTextOf(const TiXmlNode& node, std::string& out) {
  for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
    if (child->ToText())
      out += child->Value();
    else
      PlainTextOf(*child, out);
  }
}

std::string TextOfElement(CBkWindow& element) {
  LPCWSTR text = element.GetText();
  return text ? BkUtf16ToUtf8(text) : std::string();
}

}  // namespace

void CBkViewImpl::DescribeAccessibleTree(HWND dialog, a11y::Tree* tree) {
  tree->title = BkUtf16ToUtf8(title_);
  tree->active = ::GetActiveWindow() == dialog;
  RECT frame{};
  ::GetWindowRect(dialog, &frame);
  tree->x = frame.left;
  tree->y = frame.top;
  tree->width = frame.right - frame.left;
  tree->height = frame.bottom - frame.top;
  tree->nodes.clear();

  std::vector<CBkWindow*> elements;
  CollectVisible(header_, elements);
  CollectVisible(body_, elements);
  CollectVisible(footer_, elements);
  CBkWindow* focused = GetFocusedElement();
  std::string last_label;
  for (CBkWindow* element : elements) {
    a11y::Node node;
    node.id = element->GetHandle();
    if (element->MatchesTag("text")) {
      node.role = a11y::Role::kLabel;
      node.name = node.text = LabelName(element->GetInnerText());
      if (node.name.empty()) continue;
      // Kept until the next label with text, so two boxes after one label both get its name.
      last_label = node.name;
    } else if (auto* box = dynamic_cast<CBkWtlEditWapper*>(element)) {
      const BkEditBoxSettings& settings = box->GetSettings();
      HWND control = *box->GetControlHwnd();
      node.name = last_label;
      if (settings.password != 0) {
        node.role = a11y::Role::kPasswordText;
        // The length is asked for without fetching the text; a control that is gone counts as 0.
        const int length = ::IsWindow(control) ? ::GetWindowTextLengthW(control) : 0;
        for (int i = 0; i < length; ++i) node.text += "\u2022";
      } else {
        node.role = settings.readOnly != 0 ? a11y::Role::kReadOnlyText : a11y::Role::kEntry;
        node.text = TextOfElement(*element);
      }
      // Set here because the tabStop test below would miss a box without a tab stop.
      node.focusable = true;
    } else if (element->MatchesTag("check")) {
      node.role = a11y::Role::kCheckBox;
      node.name = BkUtf16ToUtf8(element->GetInnerText());
      node.checked = (element->GetState() & ELEM_CHECKED) != 0;
    } else if (element->MatchesTag("button") || element->MatchesTag("link") ||
               element->MatchesTag("imgbtn")) {
      node.role = a11y::Role::kPushButton;
      node.name = BkUtf16ToUtf8(element->GetInnerText());
      // A button showing just a picture is announced by its tooltip.
      if (node.name.empty() && element->GetToolTipText())
        node.name = BkUtf16ToUtf8(element->GetToolTipText());
      // A picture without a name says nothing to a listener.
      if (node.name.empty()) continue;
    } else if (auto* rich = dynamic_cast<CBkRichText*>(element)) {
      node.role = a11y::Role::kLiveRegion;
      PlainTextOf(rich->GetMarkup(), node.text);
    } else {
      // Panels and other elements get no node of their own, though a visible panel's children were
      // collected separately.
      continue;
    }
    node.enabled = !element->IsDisabled();
    node.focusable = node.focusable || element->GetKeyboard().tabStop > 0;
    node.focused = tree->active && element == focused;
    // Element rectangles are relative to the view: with the view at 100,50 on the screen, a left
    // edge of 10 becomes 110.
    RECT r = element->GetRect();
    ::MapWindowPoints(view_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    node.x = r.left;
    node.y = r.top;
    node.width = r.right - r.left;
    node.height = r.bottom - r.top;
    tree->nodes.push_back(std::move(node));
  }
}
