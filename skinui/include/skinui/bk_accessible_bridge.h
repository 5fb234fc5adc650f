// A dialog's side of the accessibility bridge: when the desktop has an accessibility bus
// (SPI_GETSCREENREADER), the bridge module is loaded and started for the dialog, is told
// the view's elements after every message that changed them, and asks for actions by
// WM_BKACCESSIBLE_ACTION. Without a bus nothing is loaded and nothing runs.
#pragma once

#include <a11y/accessible_tree.h>

#include <win32/windows.h>

class CBkViewImpl;

// Posted to the dialog by the bridge's thread: the element handle in wParam to press.
#define WM_BKACCESSIBLE_ACTION 3022

class CBkAccessibleBridge final : public a11y::IAccessibleWindow {
 public:
  CBkAccessibleBridge() = default;
  ~CBkAccessibleBridge();
  CBkAccessibleBridge(const CBkAccessibleBridge&) = delete;
  CBkAccessibleBridge& operator=(const CBkAccessibleBridge&) = delete;

  void Start(HWND dialog, CBkViewImpl* view);
  void Stop();
  // Sends the view's elements when they changed since they were last sent.
  void Refresh();
  bool Running() const { return bridge_ != nullptr; }

  // The bridge's thread: the press goes to the dialog's thread as a posted message.
  void DoAction(unsigned id) override;

 private:
  a11y::IAccessibleBridge* bridge_ = nullptr;
  HWND dialog_ = nullptr;
  CBkViewImpl* view_ = nullptr;
  a11y::Tree sent_;
  bool sent_once_ = false;
};
