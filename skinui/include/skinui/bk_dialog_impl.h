// The modal skinned dialog: a top-level popup without a system frame whose whole area is
// a dialog view, run with its own message loop.
#pragma once

#include <win32/atl.h>

#include <skinui/bk_accessible_bridge.h>
#include <skinui/bk_dialog_view.h>
#include <skinui/bk_inner_edit.h>
#include <skinui/bk_win_manager.h>
#include <skinui/bk_window_registry.h>

// The dialog class style for a system version word (GetVersion): a drop shadow from 5.1 on.
UINT BkDialogClassStyle(DWORD version);
// The maximised geometry that covers the work area with one pixel to spare on every side.
void BkApplyMaximisedGeometry(const MONITORINFO& monitor, MINMAXINFO* info);
// A client area that is the whole window: the rectangle WM_NCCALCSIZE (wParam TRUE) gives.
void BkApplyFramelessClient(HWND window, NCCALCSIZE_PARAMS* params);
// The outline region of a rectangle with a three-pixel staircase cut from each corner.
HRGN BkCreateRoundRectFrameRegion(const RECT& rect);
// Turns visual styles off for a window when the theme library is loaded.
void BkTurnOffVisualStyles(HWND window);

template <class T, class TView = CBkDialogView,
          class TWinTraits = ATL::CWinTraits<WS_POPUP | WS_SYSMENU, 0>>
class CBkDialogImpl : public ATL::CWindowImpl<T, ATL::CWindow, TWinTraits> {
  using WindowBase = ATL::CWindowImpl<T, ATL::CWindow, TWinTraits>;

 public:
  static ATL::CWndClassInfo& GetWndClassInfo() {
    static ATL::CWndClassInfo wc = {
        {sizeof(WNDCLASSEXW), BkDialogClassStyle(::GetVersion()), nullptr, 0, 0, nullptr, nullptr,
         nullptr, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)), nullptr,
         nullptr, nullptr},
        nullptr,
        nullptr,
        IDC_ARROW,
        TRUE,
        0,
        u""};
    return wc;
  }

  explicit CBkDialogImpl(UINT layout_id = 0) : layout_id_(layout_id) {}

  TView& View() { return view_; }

  // Creates the window from the layout, creates the view and lets the owner initialise.
  HWND Create(HWND owner) {
    if (!view_.IsLayoutLoaded()) {
      if (layout_id_ == 0 || !view_.LoadLayoutResource(layout_id_)) return nullptr;
    }
    RECT origin{0, 0, 0, 0};
    const std::u16string& title = view_.GetTitle();
    HWND window = WindowBase::Create(owner, &origin, title.empty() ? nullptr : title.c_str(),
                                     view_.GetDlgStyle(), view_.GetDlgExStyle(), 0, nullptr);
    if (!window) return nullptr;
    BkTurnOffVisualStyles(window);
    view_.Create(window, BKVIEW_CTRL_ID);
    show_on_start_ = TRUE;
    ::SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(window), 0);
    view_.Header().ShowHostedChildren(TRUE);
    view_.Footer().ShowHostedChildren(TRUE);
    view_.Body().ShowHostedChildren(TRUE);
    if (::IsWindow(window) && view_.GetLayoutWidth() != 0 && view_.GetLayoutHeight() != 0) {
      RECT frame{};
      ::GetWindowRect(window, &frame);
      ::MoveWindow(window, frame.left, frame.top, view_.GetLayoutWidth(), view_.GetLayoutHeight(),
                   FALSE);
    }
    if (::IsWindow(window)) accessible_.Start(window, &view_);
    return window;
  }

  // Runs the dialog modally; the result given to EndDialog, or 0 when creation failed.
  int DoModal() {
    BkWinManager* manager = BkWinManager::GetInstance();
    HWND owner =
        manager && manager->GetModalWindow() ? manager->GetModalWindow() : ::GetActiveWindow();
    BOOL disabled_owner = FALSE;
    if (owner && owner != ::GetDesktopWindow() && ::IsWindowEnabled(owner)) {
      ::EnableWindow(owner, FALSE);
      disabled_owner = TRUE;
    }
    end_ = FALSE;
    HWND window = Create(owner);
    if (!window) {
      if (disabled_owner) ::EnableWindow(owner, TRUE);
      return 0;
    }
    HWND previous_modal = manager ? manager->SetModalWindow(window) : nullptr;
    this->CenterWindow(owner);
    if (show_on_start_)
      ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    RunModalLoop(window);
    accessible_.Stop();
    end_ = FALSE;
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (disabled_owner) ::EnableWindow(owner, TRUE);
    if (owner && ::GetActiveWindow() == window) ::SetActiveWindow(owner);
    if (manager) manager->SetModalWindow(previous_modal);
    if (::IsWindow(window)) ::DestroyWindow(window);
    return result_;
  }

  // Ends a running modal loop with `result`, waking a loop that waits for a message.
  void EndDialog(int result) {
    result_ = result;
    end_ = TRUE;
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
  }

  // The dialog keys of the view (IsDialogMessage) for a key message of the dialog or of a
  // window inside it; TRUE when the message was used up and must not be dispatched. The
  // modal loop calls it, as must any other loop that serves the dialog.
  BOOL PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !msg->hwnd || !this->m_hWnd ||
        (msg->hwnd != this->m_hWnd && !::IsChild(this->m_hWnd, msg->hwnd)))
      return FALSE;
    const BOOL used = view_.TranslateDialogKey(*msg);
    view_.WatchCapsLock();
    return used;
  }

  BEGIN_MSG_MAP(CBkDialogImpl)
  MESSAGE_HANDLER(WM_SIZE, OnWindowSize)
  MESSAGE_HANDLER(WM_CLOSE, OnClose)
  MESSAGE_HANDLER(WM_ERASEBKGND, OnAnswerOne)
  MESSAGE_HANDLER(WM_NCACTIVATE, OnAnswerOne)
  MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
  MESSAGE_HANDLER(WM_NCCALCSIZE, OnNcCalcSize)
  MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
  MESSAGE_HANDLER(WM_BKACCESSIBLE_ACTION, OnAccessibleAction)
  MESSAGE_HANDLER(WM_BKACCESSIBLE_BUS_FOUND, OnAccessibleBusFound)
  MESSAGE_HANDLER(WM_BKEDIT_SETFOCUS, OnEditFocusNotice)
  MESSAGE_HANDLER(WM_BKEDIT_KILLFOCUS, OnEditFocusNotice)
  COMMAND_ID_HANDLER(IDOK, OnOkOrCancel)
  COMMAND_ID_HANDLER(IDCANCEL, OnOkOrCancel)
  END_MSG_MAP()

 protected:
  UINT layout_id_ = 0;
  int result_ = 0;
  TView view_;
  BOOL show_on_start_ = TRUE;
  BOOL end_ = FALSE;
  CBkAccessibleBridge accessible_;

 private:
  void RunModalLoop(HWND window) {
    MSG msg{};
    while (!end_) {
      if (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT) break;
      if (!::IsWindow(window)) break;
      const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
      if (got == -1) continue;
      if (got == 0) {
        // The quit stays for the caller's own loop.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      accessible_.Refresh();
    }
  }

  LRESULT OnWindowSize(UINT, WPARAM wparam, LPARAM, BOOL& handled) {
    if (wparam != SIZE_MINIMIZED && view_.IsWindow()) {
      RECT client{};
      this->GetClientRect(&client);
      view_.MoveWindow(&client, TRUE);
    }
    handled = FALSE;
    return 0;
  }
  LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    this->SendMessage(WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  LRESULT OnAnswerOne(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM lparam, BOOL&) {
    HMONITOR monitor = ::MonitorFromWindow(this->m_hWnd, MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && ::GetMonitorInfoW(monitor, &info))
      BkApplyMaximisedGeometry(info, reinterpret_cast<MINMAXINFO*>(lparam));
    return 0;
  }
  LRESULT OnNcCalcSize(UINT, WPARAM wparam, LPARAM lparam, BOOL&) {
    if (wparam) BkApplyFramelessClient(this->m_hWnd, reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam));
    return 0;
  }
  LRESULT OnKeyDown(UINT, WPARAM wparam, LPARAM, BOOL& handled) {
    if (this->IsWindowEnabled() && ::GetKeyState(VK_CONTROL) >= 0) {
      if (wparam == VK_ESCAPE) this->SendMessage(WM_COMMAND, IDCANCEL, 0);
      if (wparam == VK_RETURN) this->SendMessage(WM_COMMAND, IDOK, 0);
    }
    handled = FALSE;
    return 0;
  }
  // An edit box gained or lost the focus: the Caps Lock notice may start or end. The owner
  // hears of the notice too.
  LRESULT OnEditFocusNotice(UINT, WPARAM, LPARAM, BOOL& handled) {
    view_.WatchCapsLock();
    handled = FALSE;
    return 0;
  }
  // Assistive technology pressed an element (by its handle).
  LRESULT OnAccessibleAction(UINT, WPARAM wparam, LPARAM, BOOL&) {
    view_.PressElement(BkWindowRegistry::GetWindow(static_cast<UINT>(wparam)));
    return 0;
  }
  LRESULT OnAccessibleBusFound(UINT, WPARAM, LPARAM, BOOL&) {
    accessible_.OnBusFound();
    return 0;
  }
  LRESULT OnOkOrCancel(WORD, WORD id, HWND, BOOL&) {
    BkClickNotify click{};
    click.hdr = {this->m_hWnd, BKVIEW_CTRL_ID, NOTIFY_CLICK};
    click.id = id;
    click.tag = "";
    this->SendMessage(WM_NOTIFY, BKVIEW_CTRL_ID, reinterpret_cast<LPARAM>(&click));
    return 0;
  }
};

// Gives an owner window a rounded outline that follows its size.
template <class T>
class CWHRoundRectFrameHelper {
 public:
  void OnSize(UINT type, int width, int height) {
    if (type == SIZE_MINIMIZED || (width == last_width_ && height == last_height_)) return;
    HWND window = static_cast<T*>(this)->m_hWnd;
    RECT client{};
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    RECT frame{};
    ::GetWindowRect(window, &frame);
    ::OffsetRect(&client, origin.x - frame.left, origin.y - frame.top);
    ::SetWindowRgn(window, BkCreateRoundRectFrameRegion(client), FALSE);
    last_width_ = width;
    last_height_ = height;
  }

 private:
  int last_width_ = 0;
  int last_height_ = 0;
};
