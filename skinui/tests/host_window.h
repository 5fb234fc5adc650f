// A real top-level window on the headless screen that records the WM_NOTIFY it receives.
#pragma once

#include <vector>

#include <skinui/bk_notify.h>

class HostWindow {
 public:
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The repaint requests received, in order.
  const std::vector<BkRedrawNotify>& redraws() const { return redraws_; }
  const std::vector<WPARAM>& redraw_wparams() const { return wparams_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
  std::vector<BkRedrawNotify> redraws_;
  std::vector<WPARAM> wparams_;
};
