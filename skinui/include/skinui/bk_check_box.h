// The check box.
#pragma once

#include <memory>

#include <skinui/bk_window.h>

class BkButtonGlyph;

class CBkCheckBox : public CBkWindow {
 public:
  BK_DECLARE_TAG("check")
  CBkCheckBox();
  ~CBkCheckBox() override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL RepaintsOnStateChange() override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  // The "check" attribute as written; it does not set the checked state.
  int GetCheckValue() const { return check_value_; }

 private:
  std::unique_ptr<BkButtonGlyph> glyph_;
  int check_value_ = 0;
};
