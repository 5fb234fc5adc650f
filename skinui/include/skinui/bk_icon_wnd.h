// An icon from the program's resources or a system icon.
#pragma once

#include <string>

#include <skinui/bk_window.h>

class CBkIconWnd : public CBkWindow {
 public:
  // The match is byte for byte: "icon" selects this class, "Icon" does not.
  BK_DECLARE_TAG("icon")
  ~CBkIconWnd() override;
  BOOL LoadFromXml(const TiXmlElement* element) override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  // Hands out the stored handle itself, not a copy, and null while no icon has been set.
  HICON GetIcon() const { return icon_; }
  int GetIconSize() const { return size_; }

 private:
  void LoadIconImage();

  HICON icon_ = nullptr;
  std::string source_;
  int size_ = 16;
  BOOL system_icon_ = FALSE;
  int last_number_ = 0;
  std::string last_source_;
};
