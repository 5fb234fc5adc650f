// The rich-text element.
#pragma once

#include <skinui/bk_window.h>

class CBkRichText : public CBkWindow {
 public:
  BK_DECLARE_TAG("richtext")
};
