// The radio box: one checked member of a named group.
#pragma once

#include <string>

#include <skinui/bk_glyph_box.h>

class CBkRadioBox : public CBkGlyphBox {
 public:
  BK_DECLARE_TAG("radio")
  ~CBkRadioBox() override;
  BOOL LoadFromXml(const TiXmlElement* element) override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  // Returns a reference to the member, so it is valid only while the element lives and follows
  // later changes; empty until a name is set.
  const std::string& GetGroupName() const { return group_; }

 private:
  std::string group_;
  bool in_group_ = false;
};
