/*
 * Owns a window whose procedure copies each redraw notification, with its wparam, into two vectors
 * that stay in step index for index. The object's address in the window's user data links the
 * static procedure to its instance.
 */
#include "host_window.h"

namespace {

constexpr const char16_t* kClassName = u"skinui_test_host";

}  // namespace

HostWindow::HostWindow() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  hwnd_ = CreateWindowExW(0, kClassName, u"host", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                          GetModuleHandleW(nullptr), this);
  // Set only after creation returns, so messages sent during creation find null and take the
  // default path.
  if (hwnd_ != nullptr) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HostWindow::~HostWindow() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

LRESULT CALLBACK HostWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NOTIFY && self != nullptr) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header->code == NOTIFY_REDRAWRECT) {
      self->redraws_.push_back(*reinterpret_cast<const BkRedrawNotify*>(lparam));
      self->wparams_.push_back(wparam);
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}
