// Plain elements under their own tags: static text, link and button.
#pragma once

#include <skinui/bk_window.h>

class CBkStatic : public CBkWindow {
 public:
  BK_DECLARE_TAG("text")
};

class CBkLink : public CBkWindow {
 public:
  BK_DECLARE_TAG("link")
};

// A button always repaints on hover and push, so that a state-dependent skin shows them.
class CBkButton : public CBkWindow {
 public:
  BK_DECLARE_TAG("button")
  BOOL RepaintsOnStateChange() override;
};
