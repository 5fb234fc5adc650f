// The progress bar.
#pragma once

#include <skinui/bk_window.h>

class CBkProgress : public CBkWindow {
 public:
  BK_DECLARE_TAG("progress")
};
