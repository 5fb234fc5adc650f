// Images drawn by a skin: the plain image and the image button.
#pragma once

#include <string>

#include <skinui/bk_skin_base.h>
#include <skinui/bk_window.h>

class CBkImageWnd : public CBkWindow {
 public:
  BK_DECLARE_TAG("img")
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  CBkSkinBase* GetSkin() const { return skin_; }
  int GetSubImage() const { return sub_image_; }

 protected:
  // The inner-text size, replaced by the skin's nonzero width and height.
  SIZE MeasureImage(const SIZE* available);

 private:
  CBkSkinBase* skin_ = nullptr;
  int sub_image_ = -1;
};

// An image whose picture follows its state; with a group name, one of a checked group.
class CBkImageBtnWnd : public CBkImageWnd {
 public:
  BK_DECLARE_TAG("imgbtn")
  ~CBkImageBtnWnd() override;
  BOOL LoadFromXml(const TiXmlElement* element) override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL RepaintsOnStateChange() override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

  const std::string& GetGroupName() const { return group_; }
  // The picture index for the current state.
  DWORD PictureForState() const;

 private:
  std::string group_;
  bool in_group_ = false;
};
