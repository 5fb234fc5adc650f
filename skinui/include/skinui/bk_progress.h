// The progress bar.
#pragma once

#include <string>

#include <skinui/bk_skin_base.h>
#include <skinui/bk_window.h>

class CBkProgress : public CBkWindow {
 public:
  BK_DECLARE_TAG("progress")
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  DWORD GetMin() const { return min_; }
  DWORD GetMax() const { return max_; }
  DWORD GetValue() const { return value_; }
  // The filled fraction in [0, 1]; orders a reversed range and clamps the value first.
  double NormaliseAndRatio();
  // The percentage text for a ratio: the inner text with its %d filled in, else "42%".
  std::u16string PercentText(double ratio) const;

 private:
  void Paint(HDC dc);

  CBkSkinBase* bg_skin_ = nullptr;
  CBkSkinBase* pos_skin_ = nullptr;
  DWORD min_ = 0;
  DWORD max_ = 0;
  DWORD value_ = 0;
  int show_percent_ = 0;
};
