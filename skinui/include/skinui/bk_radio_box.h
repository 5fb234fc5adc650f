// The radio box.
#pragma once

#include <skinui/bk_window.h>

class CBkRadioBox : public CBkWindow {
 public:
  BK_DECLARE_TAG("radio")
};
