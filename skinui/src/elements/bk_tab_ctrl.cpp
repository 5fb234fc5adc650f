#include <skinui/bk_tab_ctrl.h>

BOOL CBkTabCtrl::HoldsChildren() {
  return TRUE;
}

CBkWindow* CBkTabCtrl::FindChildById(int id) {
  for (auto& page : pages_) {
    if (CBkWindow* found = page->FindChildById(id)) return found;
  }
  return nullptr;
}

void CBkTabCtrl::ShowHostedPages(BOOL show) {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    pages_[i]->ShowHostedChildren(show && i == current_);
  }
}
