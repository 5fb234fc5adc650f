// The horizontal line.
#pragma once

#include <skinui/bk_window.h>

class CBkLine : public CBkWindow {
 public:
  BK_DECLARE_TAG("hr")
};
