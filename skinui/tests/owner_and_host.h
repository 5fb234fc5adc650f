// An owner popup with one child window that hosts the elements under test. Every WM_NOTIFY
// either window receives goes to the handler, with the window it was sent to.
#pragma once

#include <functional>

#include <win32/windows.h>

class OwnerAndHost {
 public:
  using NotifyHandler = std::function<void(HWND to, WPARAM wparam, LPARAM lparam)>;

  OwnerAndHost(int host_id, NotifyHandler on_notify);
  ~OwnerAndHost();
  OwnerAndHost(const OwnerAndHost&) = delete;
  OwnerAndHost& operator=(const OwnerAndHost&) = delete;

  HWND owner() const { return owner_; }
  HWND host() const { return host_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  NotifyHandler on_notify_;
  HWND owner_ = nullptr;
  HWND host_ = nullptr;
};
