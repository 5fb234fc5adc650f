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
// Posted to the dialog when the session bus has an accessibility bus running.
#define WM_BKACCESSIBLE_BUS_FOUND 3023

// Asks the session bus, off the window's thread, whether an accessibility bus runs there;
// posts WM_BKACCESSIBLE_BUS_FOUND to `dialog` when it does. Nothing without a session bus.
void BkProbeAccessibilityBus(HWND dialog);

class CBkAccessibleBridge final : public a11y::IAccessibleWindow {
 public:
  CBkAccessibleBridge() = default;
  ~CBkAccessibleBridge();
  CBkAccessibleBridge(const CBkAccessibleBridge&) = delete;
  CBkAccessibleBridge& operator=(const CBkAccessibleBridge&) = delete;

  // Starts the bridge when SPI_GETSCREENREADER says the desktop has a bus, else asks the
  // session bus in the background (BkProbeAccessibilityBus).
  void Start(HWND dialog, CBkViewImpl* view);
  // The session bus has an accessibility bus: the bridge starts now.
  void OnBusFound();
  void Stop();
  // Sends the view's elements when they changed since they were last sent.
  void Refresh();
  bool Running() const { return bridge_ != nullptr; }

  // The bridge's thread: the press goes to the dialog's thread as a posted message.
  void DoAction(unsigned id) override;

 private:
  void StartBridge(HWND dialog, CBkViewImpl* view);

  a11y::IAccessibleBridge* bridge_ = nullptr;
  HWND dialog_ = nullptr;
  CBkViewImpl* view_ = nullptr;
  HWND probed_dialog_ = nullptr;
  CBkViewImpl* probed_view_ = nullptr;
  a11y::Tree sent_;
  bool sent_once_ = false;
};
