// A top-level owner window for view and dialog tests: it records the notifications and
// system commands the view sends it, and a view that records the links it would open.
#pragma once

#include <string>
#include <vector>

#include <platform/headless.h>
#include <skinui/bk_dialog_view.h>

struct RecordedClick {
  UINT id;
  std::string tag;
  UINT_PTR from_id;
};

class ViewOwner {
 public:
  ViewOwner(int x, int y, int width, int height);
  ~ViewOwner();
  ViewOwner(const ViewOwner&) = delete;
  ViewOwner& operator=(const ViewOwner&) = delete;

  HWND hwnd() const { return hwnd_; }
  std::vector<RecordedClick> clicks;
  int mouse_enters = 0;
  int mouse_leaves = 0;
  std::vector<WPARAM> system_commands;
  std::vector<UINT> passed_notify_codes;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  HWND hwnd_ = nullptr;
};

class RecordingView : public CBkDialogView {
 public:
  std::vector<std::u16string> opened_links;

  using CBkViewImpl::ViewWindow;

 protected:
  void OpenLinkTarget(const std::u16string& target) override { opened_links.push_back(target); }
};

// Dispatches everything queued (injected input included) on this thread.
void PumpMessages();
