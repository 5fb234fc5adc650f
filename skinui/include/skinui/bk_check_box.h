// The check box.
#pragma once

#include <skinui/bk_glyph_box.h>

// Gives "check" elements their own message handling on top of CBkGlyphBox.
class CBkCheckBox : public CBkGlyphBox {
 public:
  BK_DECLARE_TAG("check")
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
};
