/*
 * Owns a panel's child elements and passes loading, painting, hit testing, mouse moves and
 * visibility down to them. Loading empties the child list, then creates each child from its XML
 * node, links it to this panel, loads it and only then appends it. Painting walks the list
 * forwards and hit testing backwards, so later children win where they overlap. Teardown empties
 * the list before any element is deleted.
 */
#include <string_view>
#include <utility>

#include <skinui/bk_container.h>
#include <skinui/bk_element_factory.h>
#include <skinui/bk_real_wnd.h>
#include <skinui/bk_tab_ctrl.h>
#include <skinui/bk_values.h>
#include <skinui/bk_window_registry.h>

#include <tinyxml.h>

BOOL CBkPanel::LoadFromXml(const TiXmlElement* element) {
  if (!CBkWindow::LoadFromXml(element)) return FALSE;
  LoadChildren(element->FirstChildElement());
  return TRUE;
}

// Counts this panel as 1 and adds one per ancestor, giving up just past the limit, so the walk
// stays bounded however long the parent chain is.
int CBkPanel::TreeDepth() const {
  int depth = 1;
  for (const CBkWindow* ancestor = GetParent(); ancestor != nullptr && depth <= kBkMaxElementDepth;
       ancestor = ancestor->GetParent()) {
    ++depth;
  }
  return depth;
}

BOOL CBkPanel::LoadChildren(const TiXmlElement* first) {
  // Drops the children of an earlier load, so that loading again replaces the content instead of
  // adding to it.
  SendElementMessage(WM_DESTROY);
  // At the depth limit the panel itself stays, without children, and the load still counts as
  // successful.
  if (TreeDepth() >= kBkMaxElementDepth) return TRUE;
  for (const TiXmlElement* item = first; item != nullptr; item = item->NextSiblingElement()) {
    std::unique_ptr<CBkWindow> child(CreateElement(item->Value()));
    if (!child) continue;
    // The parent must be set before the child loads: a nested panel loads its own children in that
    // call and measures its depth through the parent chain.
    child->SetParentHandle(GetHandle());
    // The host comes after the attributes: an element that makes a control when it gets a
    // host (an edit box) makes it with its own id, style and limit, not the defaults.
    child->LoadFromXml(item);
    child->SetHostWindow(GetHostWindow());
    AppendChild(std::move(child));
  }
  return TRUE;
}

void CBkPanel::AppendChild(std::unique_ptr<CBkWindow> child) {
  if (child) children_.push_back(std::move(child));
}

HRESULT CBkPanel::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  if (name != nullptr && std::string_view(name) == "onlydrawchild") {
    only_draw_child_ = BkDecimal(value);
    return S_OK;
  }
  return E_FAIL;
}

void CBkPanel::SetHostWindow(HWND host) {
  CBkWindow::SetHostWindow(host);
  for (auto& child : children_) child->SetHostWindow(host);
}

UINT CBkPanel::HitTest(POINT point) {
  if (!PtInRect(&GetRect(), point)) return 0;
  if (only_draw_child_ != 0) return GetHandle();
  // Floating children are asked before all others, and within each pass the last in the list comes
  // first. Hidden and transparent children are passed over, so a point on them reaches what lies
  // beneath or the panel itself.
  for (bool floating : {true, false}) {
    for (auto child = children_.rbegin(); child != children_.rend(); ++child) {
      CBkWindow& element = **child;
      if ((element.GetState() & ELEM_HIDDEN) || element.GetTransparent() != 0) continue;
      if (((element.GetSizeMode() & SIZEMODE_FLOAT) != 0) != floating) continue;
      if (UINT hit = element.HitTest(point)) return hit;
    }
  }
  return GetHandle();
}

BOOL CBkPanel::HoldsChildren() {
  return TRUE;
}

BOOL CBkPanel::PaintInRegion(HDC dc, HRGN region) {
  if (!CBkWindow::PaintInRegion(dc, region)) return FALSE;
  // Children are drawn with the panel's font and colours already selected, and the DC is restored
  // once they are done.
  SavedDcState saved = PrepareDc(dc);
  for (auto& child : children_) {
    if (!(child->GetState() & ELEM_HIDDEN)) child->PaintInRegion(dc, region);
  }
  RestoreDc(dc, saved);
  return TRUE;
}

BOOL CBkPanel::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_DESTROY:
      DestroyChildren();
      SetHandled(TRUE);
      result = 0;
      return TRUE;
    case WM_MOUSEMOVE:
      ForwardMouseMove(wparam, lparam);
      SetHandled(TRUE);
      result = 0;
      return TRUE;
    case WM_SHOWWINDOW:
      // The element's own state as every element keeps it, then the hosted windows.
      CBkWindow::ProcessMessage(message, wparam, lparam, result);
      // Must follow the base call, since it reads this panel's own visibility.
      ShowHostedChildren(wparam != 0);
      return TRUE;
    default:
      return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  }
}

// Unlike DestroyChildren, this sends the children no WM_DESTROY; they are simply deleted, before
// the base destructor runs.
CBkPanel::~CBkPanel() {
  // Out of the list before they go, as on WM_DESTROY.
  std::vector<std::unique_ptr<CBkWindow>> leaving = std::exchange(children_, {});
}

// The children leave the list before any of them hears of it: what they set off while they
// go (a control losing the focus tells the owner, which looks elements up) meets an empty
// container, never a half-torn one.
void CBkPanel::DestroyChildren() {
  std::vector<std::unique_ptr<CBkWindow>> leaving = std::exchange(children_, {});
  for (auto& child : leaving) {
    child->SendElementMessage(WM_DESTROY);
    child.reset();
  }
}

void CBkPanel::ForwardMouseMove(WPARAM wparam, LPARAM lparam) {
  // The casts to SHORT keep the sign: a low word of 0xFFFF means -1, not 65535. Every visible
  // child under the point gets the message, not just the topmost.
  const POINT point{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
  for (auto& child : children_) {
    if (child->GetState() & ELEM_HIDDEN) continue;
    if (!PtInRect(&child->GetRect(), point)) continue;
    child->SendElementMessage(WM_MOUSEMOVE, wparam, MAKELPARAM(point.x, point.y));
  }
}

// Checks all direct children before descending, so with duplicate ids a direct child wins over a
// deeper one.
CBkWindow* CBkPanel::FindChildById(int id) {
  for (auto& child : children_) {
    if (child->GetId() == id) return child.get();
  }
  for (auto& child : children_) {
    if (!child->HoldsChildren()) continue;
    auto* container = dynamic_cast<CBkContainerWnd*>(child.get());
    if (container == nullptr) continue;
    if (CBkWindow* found = container->FindChildById(id)) return found;
  }
  return nullptr;
}

void CBkPanel::ShowHostedChildren(BOOL show) {
  const BOOL visible = IsVisible();
  for (auto& child : children_) {
    // A hosted window shows only if the request, this panel and the child all allow it. The result
    // is handed down, so a hidden div also hides the windows of children that are not hidden
    // themselves.
    const BOOL child_show = show && visible && !(child->GetState() & ELEM_HIDDEN);
    if (child->MatchesTag("realwnd") || child->MatchesTag("wtledit") ||
        child->MatchesTag("wtllistctrl")) {
      if (auto* hosting = dynamic_cast<CBkRealWnd*>(child.get()))
        hosting->ShowHostedWindow(child_show);
    } else if (child->MatchesTag("div") || child->MatchesTag("dlg") || child->MatchesTag("list") ||
               child->MatchesTag("scroll") || child->MatchesTag("item")) {
      if (auto* panel = dynamic_cast<CBkPanel*>(child.get())) panel->ShowHostedChildren(child_show);
    } else if (child->MatchesTag("tabctrl")) {
      if (auto* tabs = dynamic_cast<CBkTabCtrl*>(child.get())) tabs->ShowHostedPages(child_show);
    }
  }
}
