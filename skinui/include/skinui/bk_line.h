// The horizontal line.
#pragma once

#include <skinui/bk_window.h>

class CBkLine : public CBkWindow {
 public:
  BK_DECLARE_TAG("hr")
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  int GetPenStyle() const { return pen_style_; }
  int GetPenWidth() const { return pen_width_; }

 private:
  // Without attributes the line is solid and one pixel wide; pens from CreatePen keep dashes and
  // dots only at that width.
  int pen_style_ = PS_SOLID;
  int pen_width_ = 1;
};
