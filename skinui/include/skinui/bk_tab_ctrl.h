// The tab control: a strip of tabs drawn with skins and the page of the current tab.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <skinui/bk_container.h>
#include <skinui/bk_notify.h>
#include <skinui/bk_skin_base.h>

// One page of a tab control; it carries the tab's title.
class CBkTab : public CBkDialog {
 public:
  BK_DECLARE_TAG("tab")
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;

  const std::u16string& GetTitle() const { return title_; }
  BOOL IsHiddenTab() const { return hide_ != 0; }

 private:
  std::u16string title_;
  int hide_ = 0;
};

// Sent to the hosting window before the current tab changes; a receiver that sets
// `cancel` to nonzero refuses the switch.
struct BkTabSwitchNotify {
  NMHDR hdr;
  UINT id;
  int newTab;
  int oldTab;
  INT32 cancel;
};

#define BKTAB_ALIGN_TOP 0
#define BKTAB_ALIGN_LEFT 1

class CBkTabCtrl : public CBkContainerWnd {
 public:
  BK_DECLARE_TAG("tabctrl")
  ~CBkTabCtrl() override;
  BOOL LoadFromXml(const TiXmlElement* element) override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  void SetHostWindow(HWND host) override;
  void ApplyCursor() override;
  UINT HitTest(POINT point) override;
  BOOL HoldsChildren() override;
  BOOL PaintInRegion(HDC dc, HRGN region) override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  CBkWindow* FindChildById(int id) override;
  // The current page's hosted windows follow `show`; every other page's are hidden.
  void ShowHostedPages(BOOL show);

  // Switches to page `index` after asking the hosting window; FALSE when refused or out
  // of range, TRUE when switched or already current.
  BOOL SelectTab(int index);

  int GetCurrentTab() const { return current_; }
  int GetHoverTab() const { return hover_; }
  std::size_t GetPageCount() const { return pages_.size(); }
  CBkTab* GetPage(std::size_t index) const { return pages_[index].get(); }
  const RECT& GetFrame() const { return frame_; }
  int GetAlign() const { return align_; }
  // The rectangle of tab `index`; FALSE for an index outside the pages.
  BOOL GetTabRect(int index, RECT& rect) const;

 private:
  int StripWidth() const;
  int StripHeight() const;
  // The size of the strip across the frame: the tab height on top, the tab width on the left.
  int StripDepth() const;
  bool IsCurrent(int index) const;
  CBkTab* CurrentPage() const;
  void MakeCurrent(int index);
  // The first tab that is not current, not hidden and holds the point, else -1.
  int TabAt(POINT point) const;
  void RepaintTab(int index);
  void DestroyPages();
  void PlacePages(const WINDOWPOS& position);
  void Paint(HDC dc);
  void DrawTab(HDC dc, int index, bool current);
  void DrawSplitter(HDC dc, int index, const RECT& tab);

  std::vector<std::unique_ptr<CBkTab>> pages_;
  int hover_ = -1;
  int current_ = 0;
  int tab_spacing_ = 0;
  int tab_offset_ = 0;
  int frame_offset_ = 0;
  int tab_width_ = 0;
  int tab_height_ = 0;
  CBkSkinBase* tab_skin_ = nullptr;
  CBkSkinBase* frame_skin_ = nullptr;
  CBkSkinBase* icon_skin_ = nullptr;
  CBkSkinBase* splitter_skin_ = nullptr;
  RECT frame_{0, 0, 0, 0};
  POINT icon_offset_{0, 0};
  POINT text_offset_{0, 0};
  int align_ = BKTAB_ALIGN_TOP;
  int own_text_look_ = 0;
  COLORREF normal_text_ = 0xFFFFFF;
  COLORREF selected_text_ = 0x000000;
  HFONT normal_font_ = nullptr;
  HFONT selected_font_ = nullptr;
};
