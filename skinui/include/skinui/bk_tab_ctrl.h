// The tab control: a container of tab pages, one of them current.
#pragma once

#include <memory>
#include <vector>

#include <skinui/bk_container.h>

// One page of a tab control.
class CBkTab : public CBkDialog {
 public:
  BK_DECLARE_TAG("tab")
};

class CBkTabCtrl : public CBkContainerWnd {
 public:
  BK_DECLARE_TAG("tabctrl")
  BOOL HoldsChildren() override;
  CBkWindow* FindChildById(int id) override;
  // The current page's hosted windows follow `show`; every other page's are hidden.
  void ShowHostedPages(BOOL show);

 private:
  std::vector<std::unique_ptr<CBkTab>> pages_;
  std::size_t current_ = 0;
};
