// Mouse input of the view: hover, push and capture of elements, clicks and notifications
// for the owner, the tooltip and the desktop's link opener.
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <thread>

#include <win32/commctrl.h>

#include <skinui/bk_values.h>
#include <skinui/bk_view.h>
#include <skinui/bk_window_registry.h>

// Turns the view's mouse messages into hover, push and click states of elements and reports the
// results to the owner window. Elements are remembered by handle in hover_, pushed_ and
// last_pressed_, and looked up again after a message whose handling may have removed them. A press
// in OnViewLButtonDown captures the mouse and sets pushed_; OnViewLButtonUp calls FinishClick if
// the pointer is still over that element, which opens a link or notifies the owner. The tooltip
// text follows hover_.
extern char** environ;

namespace {

CBkWindow* ElementOf(UINT handle) {
  return handle ? BkWindowRegistry::GetWindow(handle) : nullptr;
}

// The rest of the header acts as a caption: pressing it moves the window and double-clicking it
// may zoom it.
bool IsPressableInHeader(CBkWindow* element) {
  return element->MatchesTag("button") || element->MatchesTag("imgbtn") ||
         element->MatchesTag("link");
}

TOOLINFOW ViewTool(HWND view) {
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = ::GetParent(view);
  // The parent window and this id together name the tool, so adding it and updating its text must
  // both use the same pair.
  tool.uId = reinterpret_cast<UINT_PTR>(view);
  tool.hinst = ::GetModuleHandleW(nullptr);
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  return tool;
}

}  // namespace

void CBkViewImpl::OpenLinkTarget(const std::u16string& target) {
  // The target goes to the opener as one argument: no shell ever sees it.
  std::string argument = BkUtf16ToUtf8(target);
  char program[] = "xdg-open";
  char* argv[] = {program, argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return;
  // The opener is reaped in the background so that the view never waits for it.
  std::thread([child] {
    // Without this wait the finished opener would stay behind as a zombie process. The thread
    // holds a copy of the process id, not the view.
    int status = 0;
    ::waitpid(child, &status, 0);
  }).detach();
}

void CBkViewImpl::CreateToolTip() {
  tooltip_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, view_, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  if (!tooltip_) return;
  TOOLINFOW tool = ViewTool(view_);
  ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
}

void CBkViewImpl::SetToolTipText(LPCWSTR text) {
  if (!tooltip_ || !::IsWindow(tooltip_)) return;
  TOOLINFOW tool = ViewTool(view_);
  // A writable copy, since lpszText is not const; it has to live until the message below returns.
  // Null becomes empty text, which shows no tooltip.
  std::u16string copy = text ? text : u"";
  tool.lpszText = copy.data();
  ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The tool has no TTF_SUBCLASS flag, so the tooltip learns of the view's mouse messages through
// this relay.
void CBkViewImpl::RelayToToolTip(UINT message, WPARAM wparam, LPARAM lparam) {
  if (!tooltip_ || !::IsWindow(tooltip_)) return;
  MSG msg{view_, message, wparam, lparam, 0, {0, 0}};
  ::SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void CBkViewImpl::NotifyOwner(UINT code) {
  NMHDR header{view_, static_cast<UINT_PTR>(::GetDlgCtrlID(view_)), code};
  ::SendMessageW(::GetParent(view_), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void CBkViewImpl::NotifyClick(UINT id, LPCSTR tag) {
  // Lives on the stack, which is enough because the owner handles the message before SendMessageW
  // returns; it must copy what it wants to keep.
  BkClickNotify click{};
  click.hdr = {view_, static_cast<UINT_PTR>(::GetDlgCtrlID(view_)), NOTIFY_CLICK};
  click.id = id;
  click.tag = tag;
  ::SendMessageW(::GetParent(view_), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
}

UINT CBkViewImpl::HitTestSections(POINT point) {
  if (UINT hit = header_.HitTest(point)) return hit;
  if (UINT hit = body_.HitTest(point)) return hit;
  return footer_.HitTest(point);
}

void CBkViewImpl::ChangeElementState(CBkWindow* element, DWORD add, DWORD remove) {
  element->ChangeState(add, remove);
  if (element->RepaintsOnStateChange()) RedrawElement(element);
}

// A new window starts afresh: the last one's hover and push looks go, its leave report and
// capture ended with it, and the mouse entering the new one is told to the owner.
void CBkViewImpl::ResetInputState() {
  if (CBkWindow* element = ElementOf(hover_)) ChangeElementState(element, 0, ELEM_HOVER);
  if (CBkWindow* element = ElementOf(pushed_)) ChangeElementState(element, 0, ELEM_PUSHED);
  hover_ = pushed_ = last_pressed_ = 0;
  keyboard_focus_ = space_pushed_ = 0;
  tracking_ = FALSE;
  captured_ = FALSE;
}

void CBkViewImpl::OnViewMouseMove(WPARAM keys, POINT point) {
  if (!tracking_) {
    // A leave request serves once: after WM_MOUSELEAVE it has to be made again, hence the flag.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, view_, 0};
    tracking_ = ::TrackMouseEvent(&track);
    NotifyOwner(NOTIFY_MOUSEENTER);
  }
  const UINT hit = HitTestSections(point);
  CBkWindow* element = ElementOf(hit);
  if (!element) return;
  if (!element->IsDisabled()) {
    element->SendElementMessage(WM_MOUSEMOVE, keys, MAKELPARAM(point.x, point.y));
    // The element's own handling may have removed it.
    element = ElementOf(hit);
    if (!element) return;
  }
  if (hit != hover_) {
    CBkWindow* old_hover = ElementOf(hover_);
    if (old_hover && !old_hover->IsDisabled()) {
      ChangeElementState(old_hover, 0, ELEM_HOVER);
      old_hover->SendElementMessage(WM_MOUSELEAVE);
    }
    // The element may have gone while the old one handled its leave.
    element = ElementOf(hit);
    if (!element) {
      hover_ = 0;
      return;
    }
    if (!element->IsDisabled()) ChangeElementState(element, ELEM_HOVER, 0);
    // Recorded for a disabled element too: it gets no hover look, but its tooltip is shown.
    hover_ = hit;
    SetToolTipText(element->GetToolTipText());
  }
  // Such a tip can change while the pointer stays on the element, so it is fetched at each move.
  if (element->HasDynamicTip()) SetToolTipText(element->GetToolTipText());
}

void CBkViewImpl::OnViewMouseLeave() {
  tracking_ = FALSE;
  if (CBkWindow* element = ElementOf(hover_)) {
    ChangeElementState(element, 0, ELEM_HOVER);
    element->SendElementMessage(WM_MOUSELEAVE);
  }
  hover_ = 0;
  if (CBkWindow* element = ElementOf(pushed_)) ChangeElementState(element, 0, ELEM_PUSHED);
  // Dropping the push means that a later button-up makes no click; captured_ stays set so that it
  // still releases the capture.
  pushed_ = 0;
  NotifyOwner(NOTIFY_MOUSELEAVE);
}

void CBkViewImpl::OnViewLButtonDown(WPARAM keys, POINT point) {
  UINT hit = header_.HitTest(point);
  if (CBkWindow* in_header = ElementOf(hit); in_header && !IsPressableInHeader(in_header)) {
    HWND parent = ::GetParent(view_);
    if (!::IsIconic(parent) && !::IsZoomed(parent))
      ::SendMessageW(parent, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    return;
  }
  if (!ElementOf(hit)) hit = body_.HitTest(point);
  if (!ElementOf(hit)) hit = footer_.HitTest(point);
  CBkWindow* element = ElementOf(hit);
  if (!element || element->IsDisabled() || captured_) return;
  ::SetCapture(view_);
  captured_ = TRUE;
  // hover_ is set as well, so that a release without any mouse move in between counts as a click.
  hover_ = pushed_ = last_pressed_ = hit;
  ChangeElementState(element, ELEM_PUSHED, 0);
  element->SendElementMessage(WM_LBUTTONDOWN, keys, MAKELPARAM(point.x, point.y));
}

void CBkViewImpl::OnViewLButtonUp(WPARAM keys, POINT point) {
  if (captured_) {
    captured_ = FALSE;
    ::ReleaseCapture();
  }
  if (!pushed_) return;
  const UINT handle = pushed_;
  // Cleared before the element runs any code, so the same press cannot finish twice.
  pushed_ = 0;
  if (CBkWindow* element = ElementOf(handle)) {
    ChangeElementState(element, 0, ELEM_PUSHED);
    // Pressing element 7 and releasing over element 9 leaves hover_ at 9, so nothing is clicked.
    if (handle == hover_) FinishClick(handle, keys, point);
  }
}

void CBkViewImpl::FinishClick(UINT handle, WPARAM keys, POINT point) {
  CBkWindow* element = ElementOf(handle);
  if (!element) return;
  element->SendElementMessage(WM_LBUTTONUP, keys, MAKELPARAM(point.x, point.y));
  // The element's own handling may have removed it.
  element = ElementOf(handle);
  // A link target wins over an id: an element with both opens the link and sends no click. Id 0
  // without a target tells the owner nothing.
  if (element && !element->GetLinkTarget().empty()) {
    OpenLinkTarget(element->GetLinkTarget());
  } else if (element && element->GetId() != 0) {
    NotifyClick(static_cast<UINT>(element->GetId()), element->GetTagName());
  }
}

void CBkViewImpl::OnViewLButtonDblClk(POINT point) {
  CBkWindow* element = ElementOf(header_.HitTest(point));
  if (!element || IsPressableInHeader(element) || !resizable_) return;
  HWND parent = ::GetParent(view_);
  ::SendMessageW(parent, WM_SYSCOMMAND, ::IsZoomed(parent) ? SC_RESTORE : SC_MAXIMIZE, 0);
}

void CBkViewImpl::OnViewSetCursor() {
  CBkWindow* element = ElementOf(hover_);
  if (element && !element->IsDisabled())
    element->ApplyCursor();
  else
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}
