// The radio box: one checked member of a named group.
#pragma once

#include <memory>
#include <string>

#include <skinui/bk_window.h>

class BkButtonGlyph;

class CBkRadioBox : public CBkWindow {
 public:
  BK_DECLARE_TAG("radio")
  CBkRadioBox();
  ~CBkRadioBox() override;
  BOOL LoadFromXml(const TiXmlElement* element) override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL RepaintsOnStateChange() override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  int GetCheckValue() const { return check_value_; }
  const std::string& GetGroupName() const { return group_; }

 private:
  std::unique_ptr<BkButtonGlyph> glyph_;
  int check_value_ = 0;
  std::string group_;
  bool in_group_ = false;
};
