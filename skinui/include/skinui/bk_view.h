// The element side of the dialog view: the three sections read from a layout, the back
// buffer they are painted into, and the mouse states of their elements.
#pragma once

#include <string>
#include <vector>

#include <a11y/accessible_tree.h>

#include <skinui/bk_container.h>
#include <skinui/bk_image.h>
#include <skinui/bk_notify.h>

// The control id of the view inside its dialog window.
#define BKVIEW_CTRL_ID 1000

class CBkViewImpl {
 public:
  CBkViewImpl();
  virtual ~CBkViewImpl();
  CBkViewImpl(const CBkViewImpl&) = delete;
  CBkViewImpl& operator=(const CBkViewImpl&) = delete;

  // Reads a "layer" document (UTF-8) into the header, body and footer sections.
  BOOL LoadLayoutXml(LPCSTR xml);
  // The same for a "bkres" resource; FALSE when it cannot be read.
  BOOL LoadLayoutResource(UINT id);

  // The element with that id in the header, else the body, else the footer; null if none.
  CBkWindow* FindElement(int id);
  // Queues the element's rectangle for repainting unless it or an ancestor is hidden.
  void RedrawElement(CBkWindow* element);

  // Paints the layout into `dc` within `area`, no view window needed: the sections are
  // placed for a client area of that size at its corner (again only when the area changes,
  // as on WM_SIZE), then drawn as the view paints them, only inside `update` when given (DC
  // coordinates, as the view's own update region). The DC's state is left as it was. For
  // tests, and fuzzing of layouts: any layout the view loads, it draws here.
  void RenderInto(HDC dc, const RECT& area, HRGN update = nullptr);

  // Element operations of the owner; each does nothing (or answers FALSE) for an unknown id.
  void SetItemText(int id, LPCWSTR text);
  void SetItemAttribute(int id, LPCSTR name, LPCSTR value);
  BOOL IsItemChecked(int id);
  // Replaces the content of the "richtext" element `id` with markup (UTF-16, or UTF-8);
  // FALSE, with the old content kept, for an unknown id, another kind of element or
  // markup that does not parse.
  BOOL SetRichText(int id, LPCWSTR markup);
  BOOL SetRichText(int id, LPCSTR markup);

  // The dialog keys of the view's dialog, offered by the modal loop before a key message
  // is translated and dispatched (IsDialogMessage): Tab and Shift+Tab through the tab stops,
  // the arrow keys within a group, Space on the focused element, Enter for the default
  // element, Escape for the cancel element, Alt with a mnemonic, and Alt showing the
  // mnemonics' underlines. TRUE when the message was used up.
  BOOL TranslateDialogKey(const MSG& msg);
  // Called after every message of the modal loop: tells the owner (WM_BKEDIT_CAPSLOCK) when
  // the Caps Lock notice of the focused password box starts or ends.
  void WatchCapsLock();
  // The element with the keyboard focus: the one of the view's own focus, or the edit box
  // whose control has it; null when the focus is elsewhere.
  CBkWindow* GetFocusedElement();
  // Gives the element the keyboard focus: its edit control, or the view for a window-less
  // element, which then shows the focus frame.
  void FocusElement(CBkWindow* element);

  // Presses an element as a click or a key does (a check box toggles, the owner hears of
  // the click); nothing for a disabled or hidden one.
  void PressElement(CBkWindow* element);
  // The visible elements as assistive technology sees them, in reading order (header, body,
  // footer): labels, edit boxes named by the label before them, check boxes, buttons and
  // the rich-text message area; `dialog` is the window they are in.
  void DescribeAccessibleTree(HWND dialog, a11y::Tree* tree);

  CBkDialog& Header() { return header_; }
  CBkDialog& Body() { return body_; }
  CBkDialog& Footer() { return footer_; }

  const std::u16string& GetTitle() const { return title_; }
  int GetLayoutWidth() const { return layout_width_; }
  int GetLayoutHeight() const { return layout_height_; }
  DWORD GetDlgStyle() const { return dlg_style_; }
  DWORD GetDlgExStyle() const { return dlg_ex_style_; }
  BOOL IsResizable() const { return resizable_; }
  BOOL IsLayoutLoaded() const { return layout_loaded_; }
  BOOL HasHeader() const { return has_header_; }
  BOOL HasBody() const { return has_body_; }
  BOOL HasFooter() const { return has_footer_; }
  HWND GetToolTipWindow() const { return tooltip_; }

 protected:
  // Opens an element's link target; the desktop's opener, started without a shell.
  virtual void OpenLinkTarget(const std::u16string& target);

  // The window side tells the element side which window it lives in.
  void AttachViewWindow(HWND view);
  HWND ViewWindow() const { return view_; }

  void InvalidateAll();
  void InvalidateRectangle(const RECT& rect);

  // Message handling shared by every window that hosts a view.
  void CreateToolTip();
  void OnViewSize();
  void PaintInto(HDC target);
  void DeleteBackBuffer();
  void OnViewMouseMove(WPARAM keys, POINT point);
  void OnViewMouseLeave();
  void OnViewLButtonDown(WPARAM keys, POINT point);
  void OnViewLButtonUp(WPARAM keys, POINT point);
  void OnViewLButtonDblClk(POINT point);
  void OnViewSetCursor();
  void RelayToToolTip(UINT message, WPARAM wparam, LPARAM lparam);
  // The view window gained or lost the focus, or its keyboard cues changed: the focus frame
  // and the mnemonics are drawn again.
  void OnViewFocusChanged();
  void OnViewUiStateChanged();

 private:
  void ResetLayout();
  void ResetInputState();
  void LoadSection(CBkDialog& section, const TiXmlElement* element, const char* pos_format,
                   BOOL& loaded);
  void PlaceSections();
  // Places the sections in `client`, the view's client area (or a rendering area).
  void PlaceSectionsIn(const RECT& client);
  // Draws the loaded sections into `dc`, within `area` and `region` when given.
  void DrawSections(HDC dc, const RECT* area, HRGN region);
  UINT HitTestSections(POINT point);
  void ChangeElementState(CBkWindow* element, DWORD add, DWORD remove);
  void SetToolTipText(LPCWSTR text);
  void NotifyOwner(UINT code);
  void NotifyClick(UINT id, LPCSTR tag);
  // A click on the element ended (WM_LBUTTONUP at `point`): its link opens, or the owner
  // hears of the click.
  void FinishClick(UINT handle, WPARAM keys, POINT point);

  // Keyboard (bk_view_keyboard.cpp).
  std::vector<CBkWindow*> TabOrder();
  CBkWindow* FindKeyboardElement(bool (*matches)(const CBkWindow&, char16_t), char16_t key);
  void MoveFocus(bool backwards, bool within_group);
  void ChangeCues(WORD action, WORD cues);
  // The element whose focus frame shows now, or null.
  CBkWindow* FocusFrameElement();

  CBkDialog header_;
  CBkDialog body_;
  CBkDialog footer_;
  CBkImage back_buffer_;
  UINT hover_ = 0;
  UINT pushed_ = 0;
  UINT last_pressed_ = 0;
  BOOL tracking_ = FALSE;
  BOOL captured_ = FALSE;
  std::u16string title_;
  int layout_width_ = 0;
  int layout_height_ = 0;
  DWORD dlg_style_ = 0;
  DWORD dlg_ex_style_ = 0;
  BOOL has_header_ = FALSE;
  BOOL has_body_ = FALSE;
  BOOL has_footer_ = FALSE;
  BOOL resizable_ = FALSE;
  BOOL layout_loaded_ = FALSE;
  BOOL dirty_ = FALSE;
  BOOL full_repaint_ = TRUE;
  HWND tooltip_ = nullptr;
  HRGN update_region_ = nullptr;
  HWND view_ = nullptr;
  // The window-less element that has the keyboard focus while the view window has it.
  UINT keyboard_focus_ = 0;
  // The element Space pushed, pressed when Space comes up.
  UINT space_pushed_ = 0;
  // What the owner last heard of the Caps Lock notice, and for which control.
  BOOL caps_notice_ = FALSE;
  HWND caps_box_ = nullptr;
  int caps_box_id_ = 0;
  HWND watched_focus_ = nullptr;
  BOOL watched_caps_ = FALSE;
  // Where the sections were last placed (empty: not since the layout was read).
  RECT placed_area_{0, 0, 0, 0};
};
