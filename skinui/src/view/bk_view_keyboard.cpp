// The dialog keys of a view (the IsDialogMessage of a skinned dialog): tab order and
// arrow-key groups over the elements, Space, Enter, Escape and mnemonics, the keyboard cues
// shown while Alt is held, the focus frame, and the Caps Lock notice of password boxes.
#include <algorithm>

#include <skinui/bk_real_wnd.h>
#include <skinui/bk_view.h>
#include <skinui/bk_window_registry.h>

namespace {

// Gives windowless elements the keyboard behaviour of dialog controls. TranslateDialogKey returns
// TRUE for a message it has used up and FALSE for one that should go on; it moves the focus
// through MoveFocus and FocusElement and presses through PressElement, which ends in the same
// FinishClick as the mouse. Focus has two homes: an edit box holds the real window focus, while
// for other elements the view holds it and keyboard_focus_ names the element. GetFocusedElement
// joins the two. A Space press is remembered in space_pushed_ from key-down to key-up.
CBkWindow* ElementOf(UINT handle) {
  return handle ? BkWindowRegistry::GetWindow(handle) : nullptr;
}

HWND EditControlOf(CBkWindow* element) {
  // Null is allowed here, since dynamic_cast passes it through; the Enter case relies on that when
  // nothing is focused.
  auto* box = dynamic_cast<CBkWtlEditWapper*>(element);
  if (!box) return nullptr;
  HWND* control = box->GetControlHwnd();
  return control && ::IsWindow(*control) ? *control : nullptr;
}

// Elements a key presses as a click presses them.
bool IsPressable(const CBkWindow& element) {
  return element.MatchesTag("check") || element.MatchesTag("radio") ||
         element.MatchesTag("button") || element.MatchesTag("imgbtn") || element.MatchesTag("link");
}

// Narrower than IsPressable: Enter on a focused check box or radio goes to the default element,
// not to the box.
bool IsButton(const CBkWindow& element) {
  return element.MatchesTag("button") || element.MatchesTag("imgbtn") || element.MatchesTag("link");
}

bool CanTakeKeys(CBkWindow& element) {
  if (!element.IsVisible() || element.IsDisabled()) return false;
  // An edit box also needs a live, enabled and visible control of its own; for other elements the
  // first test is enough.
  HWND control = EditControlOf(&element);
  return !dynamic_cast<CBkWtlEditWapper*>(&element) ||
         (control && ::IsWindowEnabled(control) && ::IsWindowVisible(control));
}

// Every element below `panel` in document order.
void CollectElements(CBkPanel& panel, std::vector<CBkWindow*>& out) {
  for (std::size_t i = 0; i < panel.GetChildCount(); ++i) {
    CBkWindow* child = panel.GetChild(i);
    out.push_back(child);
    if (auto* inner = dynamic_cast<CBkPanel*>(child)) CollectElements(*inner, out);
  }
}

// The key arrives as a virtual-key code, 'A' to 'Z' or '0' to '9', so a letter mnemonic has to be
// stored in upper case to match.
bool HasMnemonic(const CBkWindow& element, char16_t key) {
  return element.GetKeyboard().mnemonic == key;
}
bool IsDefaultElement(const CBkWindow& element, char16_t) {
  return element.GetKeyboard().isDefault;
}
bool IsCancelElement(const CBkWindow& element, char16_t) {
  return element.GetKeyboard().isCancel;
}

bool IsHeld(int virtual_key) {
  // The high bit means the key is down; the low bit, used for Caps Lock below, is its toggle
  // state.
  return (::GetKeyState(virtual_key) & 0x8000) != 0;
}

bool IsAltKey(WPARAM key) {
  return key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
}

}  // namespace

std::vector<CBkWindow*> CBkViewImpl::TabOrder() {
  std::vector<CBkWindow*> all;
  CollectElements(header_, all);
  CollectElements(body_, all);
  CollectElements(footer_, all);
  std::vector<CBkWindow*> order;
  for (CBkWindow* element : all)
    if (element->GetKeyboard().tabStop > 0) order.push_back(element);
  // Stable, so equal numbers keep document order: tab stops 2, 1, 2, 0 on A, B, C, D give B, A, C.
  std::stable_sort(order.begin(), order.end(), [](CBkWindow* a, CBkWindow* b) {
    return a->GetKeyboard().tabStop < b->GetKeyboard().tabStop;
  });
  return order;
}

// Returns the first visible match, which may still be disabled; CanTakeKeys tests that before the
// element is focused or pressed.
CBkWindow* CBkViewImpl::FindKeyboardElement(bool (*matches)(const CBkWindow&, char16_t),
                                            char16_t key) {
  std::vector<CBkWindow*> all;
  CollectElements(header_, all);
  CollectElements(body_, all);
  CollectElements(footer_, all);
  for (CBkWindow* element : all)
    if (matches(*element, key) && element->IsVisible()) return element;
  return nullptr;
}

CBkWindow* CBkViewImpl::GetFocusedElement() {
  HWND focus = ::GetFocus();
  if (!focus) return nullptr;
  if (focus == view_) return ElementOf(keyboard_focus_);
  std::vector<CBkWindow*> all;
  CollectElements(header_, all);
  CollectElements(body_, all);
  CollectElements(footer_, all);
  for (CBkWindow* element : all)
    if (HWND control = EditControlOf(element); control && control == focus) return element;
  return nullptr;
}

void CBkViewImpl::FocusElement(CBkWindow* element) {
  if (!element || !view_) return;
  if (HWND control = EditControlOf(element)) {
    ::SetFocus(control);
    // As a dialog does for a box reached by the keyboard: its whole text selected.
    if (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
      ::SendMessageW(control, EM_SETSEL, 0, -1);
    return;
  }
  CBkWindow* old = ElementOf(keyboard_focus_);
  // Set before SetFocus, because the view's focus handler redraws the element named here.
  keyboard_focus_ = element->GetHandle();
  if (old && old != element) RedrawElement(old);
  if (::GetFocus() != view_)
    ::SetFocus(view_);  // the view's WM_SETFOCUS draws the frame
  else
    RedrawElement(element);
}

void CBkViewImpl::MoveFocus(bool backwards, bool within_group) {
  std::vector<CBkWindow*> order = TabOrder();
  if (within_group) {
    // The run of the tab order from the group's first element up to the next group's.
    CBkWindow* focused = GetFocusedElement();
    auto at = std::find(order.begin(), order.end(), focused);
    if (at == order.end()) return;
    // With A and D starting groups in the order A B C D E and B focused, the range is A to C, so
    // the arrows wrap from C to A.
    auto first = at;
    while (first != order.begin() && !(*first)->GetKeyboard().group) --first;
    auto last = at + 1;
    while (last != order.end() && !(*last)->GetKeyboard().group) ++last;
    order = std::vector<CBkWindow*>(first, last);
  }
  if (order.empty()) return;
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  const auto found = std::find(order.begin(), order.end(), GetFocusedElement());
  // With nothing focused, -1 makes the first forward step land on 0, and 0 makes the first
  // backward step land on the last element.
  std::ptrdiff_t index = found == order.end() ? (backwards ? 0 : -1) : found - order.begin();
  // At most one full round, so the loop ends even when no element can take keys, and the focus
  // then stays put.
  for (std::ptrdiff_t step = 0; step < count; ++step) {
    // The remainder of a negative number is negative in C++, so count is added: with 3 elements,
    // -1 becomes 2.
    index = ((backwards ? index - 1 : index + 1) % count + count) % count;
    if (CanTakeKeys(*order[static_cast<std::size_t>(index)])) {
      FocusElement(order[static_cast<std::size_t>(index)]);
      return;
    }
  }
}

void CBkViewImpl::PressElement(CBkWindow* element) {
  if (!element || !CanTakeKeys(*element)) return;
  const RECT& r = element->GetRect();
  // Worked out before FinishClick, whose handlers may remove the element; the handle then tells
  // whether it is still there to redraw.
  const POINT centre{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
  const UINT handle = element->GetHandle();
  FinishClick(handle, 0, centre);
  if (CBkWindow* still = ElementOf(handle)) RedrawElement(still);
}

// The flags name what is hidden, so UIS_CLEAR shows a cue and UIS_SET hides it. By default the
// dialog passes the new state on to its child windows, the view among them.
void CBkViewImpl::ChangeCues(WORD action, WORD cues) {
  HWND dialog = view_ ? ::GetParent(view_) : nullptr;
  if (dialog) ::SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(action, cues), 0);
}

BOOL CBkViewImpl::TranslateDialogKey(const MSG& msg) {
  if (!view_ || !::IsWindow(view_)) return FALSE;
  const WPARAM key = msg.wParam;
  // Bit 30 is set when the key was already down, which marks an auto-repeat.
  const bool repeat = (msg.lParam & (1L << 30)) != 0;
  const bool on_view = ::GetFocus() == view_;
  switch (msg.message) {
    case WM_SYSKEYDOWN:
      if (IsAltKey(key)) {
        if (!repeat) ChangeCues(UIS_CLEAR, UISF_HIDEACCEL);
        return FALSE;
      }
      // Control with Alt is how AltGr arrives, which types characters.
      if (IsHeld(VK_CONTROL)) return FALSE;
      if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        CBkWindow* element = FindKeyboardElement(HasMnemonic, static_cast<char16_t>(key));
        if (!element) return FALSE;
        if (!CanTakeKeys(*element)) return TRUE;
        ChangeCues(UIS_CLEAR, UISF_HIDEFOCUS);
        if (element->GetKeyboard().tabStop > 0 || EditControlOf(element)) FocusElement(element);
        if (IsPressable(*element)) PressElement(element);
        return TRUE;
      }
      return FALSE;
    // Both kinds of key-up are needed: Space let go while Alt is held comes as WM_SYSKEYUP.
    case WM_SYSKEYUP:
    case WM_KEYUP:
      if (IsAltKey(key)) {
        ChangeCues(UIS_SET, UISF_HIDEACCEL);
        return FALSE;
      }
      if (key == VK_SPACE && space_pushed_) {
        const UINT handle = space_pushed_;
        space_pushed_ = 0;
        CBkWindow* element = ElementOf(handle);
        if (!element) return TRUE;
        element->ChangeState(0, ELEM_PUSHED);
        RedrawElement(element);
        // If the focus moved while Space was down, the element pops up again without being
        // pressed.
        if (on_view && handle == keyboard_focus_) PressElement(element);
        return TRUE;
      }
      return FALSE;
    case WM_KEYDOWN:
      break;
    case WM_CHAR:
      // The character of a Space that pressed an element.
      return on_view && key == u' ' && space_pushed_ != 0;
    default:
      return FALSE;
  }
  if (IsHeld(VK_CONTROL) || IsHeld(VK_MENU)) return FALSE;
  HWND focus = ::GetFocus();
  const LRESULT wants = focus ? ::SendMessageW(focus, WM_GETDLGCODE, key, 0) : 0;
  switch (key) {
    case VK_TAB: {
      if (wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return FALSE;
      if (TabOrder().empty()) return FALSE;
      ChangeCues(UIS_CLEAR, UISF_HIDEFOCUS);
      MoveFocus(IsHeld(VK_SHIFT), false);
      return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // In an edit box the arrows move the caret, so they are left to it.
      if (!on_view || !ElementOf(keyboard_focus_)) return FALSE;
      ChangeCues(UIS_CLEAR, UISF_HIDEFOCUS);
      MoveFocus(key == VK_LEFT || key == VK_UP, true);
      return TRUE;
    case VK_SPACE: {
      CBkWindow* element = on_view ? ElementOf(keyboard_focus_) : nullptr;
      if (!element || !IsPressable(*element)) return FALSE;
      // Auto-repeat is swallowed without pushing again; the press itself waits for key-up.
      if (!repeat && CanTakeKeys(*element)) {
        space_pushed_ = element->GetHandle();
        element->ChangeState(ELEM_PUSHED, 0);
        RedrawElement(element);
      }
      return TRUE;
    }
    case VK_RETURN: {
      // An edit box tells its owner of Enter itself.
      if (!on_view && EditControlOf(GetFocusedElement())) return FALSE;
      CBkWindow* focused = on_view ? ElementOf(keyboard_focus_) : nullptr;
      CBkWindow* target =
          focused && IsButton(*focused) ? focused : FindKeyboardElement(IsDefaultElement, 0);
      if (!target) return FALSE;
      PressElement(target);
      return TRUE;
    }
    case VK_ESCAPE: {
      CBkWindow* target = FindKeyboardElement(IsCancelElement, 0);
      if (!target) return FALSE;
      PressElement(target);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// DrawSections draws a frame around this element; it is null while an edit box has the focus or
// the cues are hidden.
CBkWindow* CBkViewImpl::FocusFrameElement() {
  if (!view_ || ::GetFocus() != view_) return nullptr;
  CBkWindow* element = ElementOf(keyboard_focus_);
  if (!element || !element->IsVisible()) return nullptr;
  if (::SendMessageW(view_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) return nullptr;
  return element;
}

void CBkViewImpl::OnViewFocusChanged() {
  if (CBkWindow* element = ElementOf(keyboard_focus_)) RedrawElement(element);
  WatchCapsLock();
}

void CBkViewImpl::OnViewUiStateChanged() {
  InvalidateAll();
}

void CBkViewImpl::WatchCapsLock() {
  if (!view_ || !::IsWindow(view_)) return;
  HWND focus = ::GetFocus();
  const BOOL caps = (::GetKeyState(VK_CAPITAL) & 1) ? TRUE : FALSE;
  if (focus == watched_focus_ && caps == watched_caps_) return;
  watched_focus_ = focus;
  watched_caps_ = caps;
  HWND box = nullptr;
  int box_id = 0;
  if (caps && focus) {
    auto* edit = dynamic_cast<CBkWtlEditWapper*>(GetFocusedElement());
    if (edit && edit->GetSettings().password != 0) {
      box = focus;
      box_id = edit->GetCtrlId();
    }
  }
  const BOOL notice = box != nullptr;
  if (notice == caps_notice_ && box == caps_box_) return;
  HWND owner = ::GetParent(view_);
  // The notice for the old box ends before its id is overwritten: moving from password box 5 to 6
  // with Caps Lock on sends FALSE for 5, then TRUE for 6.
  if (caps_notice_ && owner) ::SendMessageW(owner, WM_BKEDIT_CAPSLOCK, FALSE, caps_box_id_);
  caps_notice_ = notice;
  caps_box_ = box;
  caps_box_id_ = box_id;
  if (notice && owner) ::SendMessageW(owner, WM_BKEDIT_CAPSLOCK, TRUE, box_id);
}
