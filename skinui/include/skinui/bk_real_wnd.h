// Elements that host a real window (edit controls, list views).
#pragma once

#include <skinui/bk_window.h>

class CBkRealWnd : public CBkWindow {
 public:
  BK_DECLARE_TAG("realwnd")
  // Shows or hides the hosted window.
  virtual void ShowHostedWindow(BOOL show);
};

class CBkWtlEditWapper : public CBkRealWnd {
 public:
  BK_DECLARE_TAG("wtledit")
};

class CBkWtlListCtrlWapper : public CBkRealWnd {
 public:
  BK_DECLARE_TAG("wtllistctrl")
};
