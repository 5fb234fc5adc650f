// The tab control's pages, attributes, selection and mouse handling.
#include <skinui/bk_tab_ctrl.h>

#include <string_view>
#include <utility>

#include <tinyxml.h>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_values.h>

// The panel sees the name first; "title" and "hide" are looked at only when it reports failure. A
// name that neither knows gives E_FAIL.
HRESULT CBkTab::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkPanel::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "title") {
    title_ = BkUtf8ToUtf16(value == nullptr ? "" : value);
  } else if (key == "hide") {
    hide_ = BkDecimal(value);
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// Empties pages_ before the pages are destroyed at the end of the scope, so anything their
// destructors call back finds a control without pages. No WM_DESTROY is sent to the pages on this
// path.
CBkTabCtrl::~CBkTabCtrl() {
  std::vector<std::unique_ptr<CBkTab>> leaving = std::exchange(pages_, {});
}

// The base call reads the control's own attributes first, because making the pages depends on
// them: each page is shown or hidden by comparing its index with current_.
BOOL CBkTabCtrl::LoadFromXml(const TiXmlElement* element) {
  if (!CBkWindow::LoadFromXml(element)) return FALSE;
  // Goes through ProcessMessage to DestroyPages, so a second load replaces the pages of the first
  // instead of adding to them.
  SendElementMessage(WM_DESTROY);
  if (element == nullptr) return TRUE;
  for (const TiXmlElement* item = element->FirstChildElement(); item != nullptr;
       item = item->NextSiblingElement()) {
    // Children with another tag are skipped and take no index: with a tab, some other element and
    // a tab, the second tab is page 1.
    if (std::string_view(item->Value()) != CBkTab::kTagName) continue;
    auto page = std::make_unique<CBkTab>();
    // The parent handle comes before loading, so that walks up the parent chain made while the
    // page loads already reach this control.
    page->SetParentHandle(GetHandle());
    page->LoadFromXml(item);  // before the host, as a panel's children
    page->SetHostWindow(GetHostWindow());
    // Applied after the page's own attributes, so it overrides a "pos" from the markup. ParsePos
    // takes the minus sign as "from the far edge", so "-0" is the right or bottom edge itself
    // where "0" would be the left or top: the page fills the area it is given. Passing TRUE for
    // loading keeps it from being placed now.
    page->ApplyAttribute("pos", "0,0,-0,-0", TRUE);
    // Only the current page shows ("cursel" was read with the other attributes).
    page->SendElementMessage(WM_SHOWWINDOW, IsCurrent(static_cast<int>(pages_.size())) ? 1 : 0);
    // The push comes last because pages_.size() served as the new page's index in the IsCurrent
    // test above.
    pages_.push_back(std::move(page));
  }
  return TRUE;
}

// Names the base class rejects are tried here. Apart from "cursel" after loading, the values are
// only stored: a change to the strip's size or the frame's offset reaches frame_ and the pages at
// the next WM_WINDOWPOSCHANGED.
HRESULT CBkTabCtrl::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkWindow::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  const std::string_view key(name == nullptr ? "" : name);
  const LPCSTR text = value == nullptr ? "" : value;
  if (key == "cursel") {
    // While loading the pages do not exist yet; later the pages switch as for a click,
    // without asking the host: the owner set it.
    if (loading)
      current_ = BkDecimal(text);
    else
      MakeCurrent(BkDecimal(text));
  } else if (key == "tabspacing") {
    tab_spacing_ = BkDecimal(text);
  } else if (key == "tabpos") {
    tab_offset_ = BkDecimal(text);
  } else if (key == "framepos") {
    frame_offset_ = BkDecimal(text);
  } else if (key == "tabwidth") {
    tab_width_ = BkDecimal(text);
  } else if (key == "tabheight") {
    tab_height_ = BkDecimal(text);
  } else if (key == "tabskin") {
    tab_skin_ = BkSkinPool::Get(text);
  } else if (key == "frameskin") {
    frame_skin_ = BkSkinPool::Get(text);
  } else if (key == "iconskin") {
    icon_skin_ = BkSkinPool::Get(text);
  } else if (key == "splitterskin") {
    splitter_skin_ = BkSkinPool::Get(text);
  } else if (key == "icon-x") {
    icon_offset_.x = BkDecimal(text);
  } else if (key == "icon-y") {
    icon_offset_.y = BkDecimal(text);
  } else if (key == "text-x") {
    text_offset_.x = BkDecimal(text);
  } else if (key == "text-y") {
    text_offset_.y = BkDecimal(text);
  } else if (key == "tabalign") {
    // Only these two sides exist; another word fails and leaves the earlier alignment in place.
    if (std::string_view(text) == "top") {
      align_ = BKTAB_ALIGN_TOP;
    } else if (std::string_view(text) == "left") {
      align_ = BKTAB_ALIGN_LEFT;
    } else {
      return E_FAIL;
    }
  } else if (key == "sel") {
    own_text_look_ = BkDecimal(text);
  } else if (key == "crntext") {
    normal_text_ = ParseColor(text);
  } else if (key == "crseltext") {
    selected_text_ = ParseColor(text);
  } else if (key == "normalfont") {
    normal_font_ = BkFontPool::GetFont(ParseFontKey(text));
  } else if (key == "selfont") {
    selected_font_ = BkFontPool::GetFont(ParseFontKey(text));
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// The pages were given the host when they were made; a later host reaches them too.
void CBkTabCtrl::SetHostWindow(HWND host) {
  CBkWindow::SetHostWindow(host);
  for (auto& page : pages_) page->SetHostWindow(host);
}

// hover_ comes from TabAt, which passes over the current tab, so the hand appears just over tabs
// that a click would switch to.
void CBkTabCtrl::ApplyCursor() {
  SetCursor(LoadCursorW(nullptr, hover_ >= 0 ? IDC_HAND : IDC_ARROW));
}

BOOL CBkTabCtrl::HoldsChildren() {
  return TRUE;
}

bool CBkTabCtrl::IsCurrent(int index) const {
  return index == current_;
}

// current_ may lie outside the pages, since "cursel" is stored unchecked and before the pages
// exist. Callers must therefore expect null, which stands for no page shown.
CBkTab* CBkTabCtrl::CurrentPage() const {
  if (current_ < 0 || static_cast<std::size_t>(current_) >= pages_.size()) return nullptr;
  return pages_[static_cast<std::size_t>(current_)].get();
}

// Searches depth first in page order, a page's own id before its contents, and the first match
// wins. Pages that are not showing are searched too.
CBkWindow* CBkTabCtrl::FindChildById(int id) {
  for (auto& page : pages_) {
    if (page->GetId() == id) return page.get();
    if (CBkWindow* found = page->FindChildById(id)) return found;
  }
  return nullptr;
}

// Showing reaches the hosted children of the current page alone; those of the other pages are told
// to hide either way.
void CBkTabCtrl::ShowHostedPages(BOOL show) {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    pages_[i]->ShowHostedChildren(show && static_cast<int>(i) == current_);
  }
}

// The strip, and everything else outside frame_, answers with the control's own handle. Inside
// frame_ the current page decides, and its answer may be 0.
UINT CBkTabCtrl::HitTest(POINT point) {
  if (!PtInRect(&GetRect(), point)) return 0;
  CBkTab* page = CurrentPage();
  if (page == nullptr || !PtInRect(&frame_, point)) return GetHandle();
  return page->HitTest(point);
}

// The base call draws the background and sends WM_PAINT, which draws the frame and the strip; the
// page follows so that it lies on top of the frame. If the control is outside the region, its page
// is skipped as well.
BOOL CBkTabCtrl::PaintInRegion(HDC dc, HRGN region) {
  if (!CBkWindow::PaintInRegion(dc, region)) return FALSE;
  if (CBkTab* page = CurrentPage()) page->PaintInRegion(dc, region);
  return TRUE;
}

// Gives the index of a tab that can be switched to, or -1. The current tab and hidden tabs are
// passed over, so a click on the current tab never gets as far as SelectTab. Where tabs overlap,
// the lower index wins.
int CBkTabCtrl::TabAt(POINT point) const {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const int index = static_cast<int>(i);
    RECT rect;
    if (IsCurrent(index) || pages_[i]->IsHiddenTab() || !GetTabRect(index, rect)) continue;
    if (PtInRect(&rect, point)) return index;
  }
  return -1;
}

void CBkTabCtrl::RepaintTab(int index) {
  RECT rect;
  if (GetTabRect(index, rect)) RequestRepaint(rect);
}

// Asks the host before switching, and does so before the index is compared or checked, so the host
// also hears of a request for the page already current. Without a live host window nobody can
// refuse. TRUE means that the requested page is current on return.
BOOL CBkTabCtrl::SelectTab(int index) {
  HWND host = GetHostWindow();
  // Zeroed, so cancel starts at 0 and a host that ignores the notification lets the switch go
  // ahead.
  BkTabSwitchNotify notify{};
  if (host != nullptr && IsWindow(host)) {
    const int control_id = GetDlgCtrlID(host);
    notify.hdr.hwndFrom = host;
    notify.hdr.idFrom = static_cast<UINT_PTR>(control_id);
    notify.hdr.code = NOTIFY_TAB_SWITCH;
    notify.id = static_cast<UINT>(GetId());
    notify.newTab = index;
    notify.oldTab = current_;
    // SendMessageW returns only after the host has handled the message, so notify can live on the
    // stack and cancel can be read right after.
    SendMessageW(host, WM_NOTIFY, static_cast<WPARAM>(control_id),
                 reinterpret_cast<LPARAM>(&notify));
    if (notify.cancel != 0) return FALSE;
  }
  if (index == current_) return TRUE;
  if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return FALSE;
  MakeCurrent(index);
  return TRUE;
}

// The old page hides (its hosted windows with it), the new one shows in the frame. An
// index outside the pages leaves none shown.
void CBkTabCtrl::MakeCurrent(int index) {
  if (index == current_) return;
  // Both tabs change their look. An index outside the pages is harmless here, because GetTabRect
  // refuses it and nothing is repainted.
  RepaintTab(current_);
  RepaintTab(index);
  // CurrentPage goes by current_, so the old page has to be hidden before the assignment below.
  if (CBkTab* old_page = CurrentPage()) old_page->SendElementMessage(WM_SHOWWINDOW, 0);
  current_ = index;
  if (hover_ == index) hover_ = -1;  // the hover tab is never the current one
  if (CBkTab* page = CurrentPage()) {
    page->SendElementMessage(WM_SHOWWINDOW, 1);
    // The page coming in is placed in frame_ as the last PlacePages left it.
    WINDOWPOS position{};
    position.x = frame_.left;
    position.y = frame_.top;
    position.cx = BkWrapSub(frame_.right, frame_.left);
    position.cy = BkWrapSub(frame_.bottom, frame_.top);
    page->SendElementMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  }
  RequestRepaint(frame_);
}

// As a panel's children, the pages leave the list before they hear of their end.
void CBkTabCtrl::DestroyPages() {
  std::vector<std::unique_ptr<CBkTab>> leaving = std::exchange(pages_, {});
  // The hover index would point at a page that is gone. current_ is kept on purpose: LoadFromXml
  // has already read "cursel" into it when it sends WM_DESTROY.
  hover_ = -1;
  for (auto& page : leaving) {
    page->SendElementMessage(WM_DESTROY);
    // Each page is deleted right after its own WM_DESTROY, before the next page hears of anything.
    page.reset();
  }
}

// Computes frame_, the area left for the pages, from the control's rectangle. For a control at
// 0,0,300,200 with tabs on top, a strip 24 high, a frame offset of 1 and margins of 2, the top
// becomes 0+24+1+2 = 27 and the other edges 2, 298 and 198, so pages get x 2, y 27, width 296 and
// height 171.
void CBkTabCtrl::PlacePages(const WINDOWPOS& position) {
  frame_ = GetRect();
  if (align_ == BKTAB_ALIGN_LEFT) {
    frame_.left = BkWrapAdd(frame_.left, BkWrapAdd(StripDepth(), frame_offset_));
  } else {
    frame_.top = BkWrapAdd(frame_.top, BkWrapAdd(StripDepth(), frame_offset_));
  }
  frame_.left = BkWrapAdd(frame_.left, GetStyle().xMargin);
  frame_.right = BkWrapSub(frame_.right, GetStyle().xMargin);
  frame_.top = BkWrapAdd(frame_.top, GetStyle().yMargin);
  frame_.bottom = BkWrapSub(frame_.bottom, GetStyle().yMargin);
  // A copy keeps the remaining fields of the incoming position, such as its flags.
  WINDOWPOS page_position = position;
  page_position.x = frame_.left;
  page_position.y = frame_.top;
  page_position.cx = BkWrapSub(frame_.right, frame_.left);
  page_position.cy = BkWrapSub(frame_.bottom, frame_.top);
  // Pages that are not current are placed too, so their layout follows the control's size.
  for (auto& page : pages_) {
    page->SendElementMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&page_position));
  }
}

// Cases that break out of the switch count as handled with result 0. Other messages return the
// base class's answer unchanged.
BOOL CBkTabCtrl::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  // Only the mouse cases use the point; in messages such as WM_WINDOWPOSCHANGED lparam is a
  // pointer and this value means nothing.
  const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (message) {
    case WM_PAINT:
      Paint(reinterpret_cast<HDC>(wparam));
      break;
    case WM_WINDOWPOSCHANGED:
      // The base class must move the element first, because PlacePages starts from GetRect().
      CBkWindow::ProcessMessage(message, wparam, lparam, result);
      if (lparam != 0) PlacePages(*reinterpret_cast<const WINDOWPOS*>(lparam));
      break;
    case WM_DESTROY:
      DestroyPages();
      CBkWindow::ProcessMessage(message, wparam, lparam, result);
      break;
    case WM_LBUTTONDOWN: {
      const int tab = TabAt(point);
      if (tab >= 0) SelectTab(tab);
      break;
    }
    case WM_MOUSEMOVE: {
      const int tab = TabAt(point);
      // The tab being left is redrawn without its hover look; when hover_ is -1 nothing happens.
      if (tab != hover_) RepaintTab(hover_);
      hover_ = tab;
      RepaintTab(hover_);
      break;
    }
    case WM_MOUSELEAVE:
      if (hover_ >= 0) {
        RepaintTab(hover_);
        hover_ = -1;
      }
      break;
    case WM_SHOWWINDOW:
      CBkWindow::ProcessMessage(message, wparam, lparam, result);
      // Only the current page follows the control. Passing the message to the others would uncover
      // pages that must stay hidden.
      if (CBkTab* page = CurrentPage()) page->SendElementMessage(WM_SHOWWINDOW, wparam);
      break;
    default:
      return CBkWindow::ProcessMessage(message, wparam, lparam, result);
  }
  SetHandled(TRUE);
  result = 0;
  return TRUE;
}
