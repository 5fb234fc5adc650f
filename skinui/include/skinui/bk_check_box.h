// The check box.
#pragma once

#include <skinui/bk_window.h>

class CBkCheckBox : public CBkWindow {
 public:
  BK_DECLARE_TAG("check")
};
