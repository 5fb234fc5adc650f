/*
 * Creates a popup window whose procedure turns the view's notifications into records that a test
 * reads afterwards. The procedure finds its object through the window's user data, which the
 * constructor sets after creation and the destructor clears before destroying the window. System
 * commands are recorded instead of carried out. PumpMessages empties the thread's queue, so posted
 * messages arrive before a test checks its records.
 */
#include "view_owner.h"

namespace {

constexpr const char16_t* kOwnerClass = u"skinui_test_view_owner";

}  // namespace

ViewOwner::ViewOwner(int x, int y, int width, int height) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kOwnerClass;
  // The class outlives its first owner, so a later registration fails and creation uses the class
  // already there.
  RegisterClassExW(&wc);
  hwnd_ = CreateWindowExW(0, kOwnerClass, u"owner", WS_POPUP, x, y, width, height, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ShowWindow(hwnd_, SW_SHOW);
}

ViewOwner::~ViewOwner() {
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

LRESULT CALLBACK ViewOwner::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null for messages sent during creation, because the pointer is stored only after
  // CreateWindowExW returns; they get the default handling.
  auto* self = reinterpret_cast<ViewOwner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header->code == NOTIFY_CLICK) {
      const auto* click = reinterpret_cast<const BkClickNotify*>(lparam);
      // std::string cannot be built from a null pointer, so a null tag is recorded as "(null)".
      self->clicks.push_back({click->id, click->tag ? click->tag : "(null)", wparam});
    } else if (header->code == NOTIFY_MOUSEENTER) {
      ++self->mouse_enters;
    } else if (header->code == NOTIFY_MOUSELEAVE) {
      ++self->mouse_leaves;
    } else {
      self->passed_notify_codes.push_back(header->code);
    }
    return 0;
  }
  if (self && message == WM_SYSCOMMAND) {
    self->system_commands.push_back(wparam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
