/*
 * Makes a popup window and a child inside it, both served by one window procedure that passes
 * WM_NOTIFY to the stored handler. Each window keeps the object's address in GWLP_USERDATA, which
 * is how the static procedure finds its instance.
 */
#include "owner_and_host.h"

#include <utility>

namespace {

constexpr const char16_t* kClassName = u"skinui_test_owner_and_host";

}  // namespace

OwnerAndHost::OwnerAndHost(int host_id, NotifyHandler on_notify)
    : on_notify_(std::move(on_notify)) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  // For a second instance this fails because the class exists already, and the windows use that
  // class.
  RegisterClassExW(&wc);
  owner_ = CreateWindowExW(0, kClassName, u"owner", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                           wc.hInstance, nullptr);
  host_ = CreateWindowExW(0, kClassName, u"host", WS_CHILD | WS_VISIBLE, 0, 0, 320, 200, owner_,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(host_id)), wc.hInstance,
                          nullptr);
  // Set after both creations, so messages sent during them find null and get default handling.
  SetWindowLongPtrW(owner_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(host_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

OwnerAndHost::~OwnerAndHost() {
  // Takes the child window down too.
  DestroyWindow(owner_);
}

LRESULT CALLBACK OwnerAndHost::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<OwnerAndHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NOTIFY && self != nullptr) {
    if (self->on_notify_) self->on_notify_(hwnd, wparam, lparam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}
