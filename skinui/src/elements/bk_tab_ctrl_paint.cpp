// The tab control's geometry and the drawing of its strip.
#include <skinui/bk_tab_ctrl.h>

#include <skinui/bk_values.h>

namespace {

// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a title
// as an ordinary character.
constexpr UINT kTitleFormat =
    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;

RECT Offset(RECT rect, POINT by) {
  OffsetRect(&rect, by.x, by.y);
  return rect;
}

}  // namespace

// A "tabwidth" of 0 counts as not set and falls back to the skin's width; with no skin either, the
// strip has no width.
int CBkTabCtrl::StripWidth() const {
  if (tab_width_ != 0) return tab_width_;
  return tab_skin_ != nullptr ? tab_skin_->GetSkinSize().cx : 0;
}

int CBkTabCtrl::StripHeight() const {
  if (tab_height_ != 0) return tab_height_;
  return tab_skin_ != nullptr ? tab_skin_->GetSkinSize().cy : 0;
}

// The strip's extent across its own direction, which is how far it pushes the frame inwards: its
// width when the tabs stand on the left, its height when they are on top.
int CBkTabCtrl::StripDepth() const {
  return align_ == BKTAB_ALIGN_LEFT ? StripWidth() : StripHeight();
}

// The step from tab to tab counts the attribute, not the skin's size.
BOOL CBkTabCtrl::GetTabRect(int index, RECT& rect) const {
  if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return FALSE;
  const RECT& own = GetRect();
  rect =
      RECT{own.left, own.top, BkWrapAdd(own.left, StripWidth()), BkWrapAdd(own.top, StripHeight())};
  if (align_ == BKTAB_ALIGN_LEFT) {
    OffsetRect(&rect, 0, index * (tab_spacing_ + tab_height_) + tab_offset_);
  } else {
    // With the control's left at 10, "tabwidth" 80, "tabspacing" 4 and "tabpos" 6, tab 2 is
    // shifted by 2*(4+80)+6 = 174 and covers 184 to 264.
    OffsetRect(&rect, index * (tab_spacing_ + tab_width_) + tab_offset_, 0);
  }
  return TRUE;
}

// Draws the splitter in the gap after a tab. There is none after the last tab, nor before a hidden
// one.
void CBkTabCtrl::DrawSplitter(HDC dc, int index, const RECT& tab) {
  const std::size_t next = static_cast<std::size_t>(index) + 1;
  if (splitter_skin_ == nullptr || next >= pages_.size() || pages_[next]->IsHiddenTab()) return;
  const SIZE skin = splitter_skin_->GetSkinSize();
  RECT gap;
  if (align_ == BKTAB_ALIGN_LEFT) {
    gap = RECT{tab.left, tab.bottom, tab.right, BkWrapAdd(tab.bottom, tab_spacing_)};
    // Centres the skin in the gap: a gap of 10 and a skin of 4 give an inset of 3 on both sides. A
    // skin larger than the gap gives a negative inset, which widens the rectangle: 4 and 10 give
    // -3, so again 10.
    const int inset = (BkWrapSub(gap.bottom, gap.top) - skin.cy) / 2;
    gap.top += inset;
    gap.bottom -= inset;
  } else {
    gap = RECT{tab.right, tab.top, BkWrapAdd(tab.right, tab_spacing_), tab.bottom};
    const int inset = (BkWrapSub(gap.right, gap.left) - skin.cx) / 2;
    gap.left += inset;
    gap.right -= inset;
  }
  splitter_skin_->Draw(dc, gap, static_cast<DWORD>(-1));
}

void CBkTabCtrl::DrawTab(HDC dc, int index, bool current) {
  RECT tab;
  if (!GetTabRect(index, tab)) return;
  const BkStyle& style = GetStyle();
  HGDIOBJ previous_font = nullptr;
  if (current) {
    // With "sel" nonzero the tab control's own fonts and colours apply; otherwise the style's
    // hover font and colour mark the current tab. A null font keeps the one Paint has selected.
    HFONT font = own_text_look_ != 0 ? selected_font_ : style.hoverFont;
    if (font != nullptr) previous_font = SelectObject(dc, font);
  }
  if (tab_skin_ != nullptr) {
    tab_skin_->Draw(dc, tab, current ? 2 : (index == hover_ ? 1 : 0));
  }
  // The tab's index is passed as the icon skin's state, one state per tab.
  if (icon_skin_ != nullptr) icon_skin_->Draw(dc, Offset(tab, icon_offset_), index);
  COLORREF colour = own_text_look_ != 0 ? (current ? selected_text_ : normal_text_)
                                        : (current ? style.crHoverText : style.crText);
  // CLR_INVALID stands for no colour given, and the text then keeps the colour the device context
  // already has.
  const bool set_colour = colour != CLR_INVALID;
  COLORREF previous_colour = set_colour ? SetTextColor(dc, colour) : 0;
  RECT text = Offset(tab, text_offset_);
  const std::u16string& title = pages_[static_cast<std::size_t>(index)]->GetTitle();
  DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text, kTitleFormat);
  if (set_colour) SetTextColor(dc, previous_colour);
  if (previous_font != nullptr) SelectObject(dc, previous_font);
}

// Draws the frame, then the other tabs with the splitters, and the current tab last so that it
// covers its neighbours where they overlap.
void CBkTabCtrl::Paint(HDC dc) {
  // Unlike frame_, this area leaves out the margins, so the frame skin also shows in the border
  // around the page.
  RECT frame_area = GetRect();
  if (align_ == BKTAB_ALIGN_LEFT) {
    frame_area.left = BkWrapAdd(frame_area.left, BkWrapAdd(StripDepth(), frame_offset_));
  } else {
    frame_area.top = BkWrapAdd(frame_area.top, BkWrapAdd(StripDepth(), frame_offset_));
  }
  if (frame_skin_ != nullptr) frame_skin_->Draw(dc, frame_area, 0);

  const int previous_mode = SetBkMode(dc, TRANSPARENT);
  HFONT font = own_text_look_ != 0 ? normal_font_ : GetStyle().font;
  HGDIOBJ previous_font = font != nullptr ? SelectObject(dc, font) : nullptr;

  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const int index = static_cast<int>(i);
    // A hidden tab is not drawn but keeps its slot, since a tab's position follows from its index.
    if (pages_[i]->IsHiddenTab()) continue;
    RECT tab;
    GetTabRect(index, tab);
    DrawSplitter(dc, index, tab);
    if (!IsCurrent(index)) DrawTab(dc, index, false);
  }
  if (CBkTab* page = CurrentPage(); page != nullptr && !page->IsHiddenTab()) {
    DrawTab(dc, current_, true);
  }

  if (previous_font != nullptr) SelectObject(dc, previous_font);
  SetBkMode(dc, previous_mode);
}
