// How elements take part in the keyboard of a dialog view: the tab order, arrow-key groups,
// mnemonics, the default and cancel elements, and the Caps Lock notice of password boxes.
//
// Layout attributes of any element:
//   "tabstop"  N > 0: a tab stop (WS_TABSTOP); Tab visits them by rising N, equal numbers
//              in the order header, body, footer and document order within each.
//   "tabgroup" 1: the element starts an arrow-key group (WS_GROUP) in the tab order; the arrow
//              keys move among the elements of the focused element's group.
//   "mnemonic" a letter or digit: Alt with it focuses the element and presses it, shown
//              underlined while Alt is held ("(S)" added when the text has no such letter).
//   "default"  1: Enter presses it wherever the focus is, unless the focused edit box takes
//              Enter itself ("return").
//   "cancel"   1: Escape presses it.
#pragma once

#include <win32/windows.h>

// Sent to the owner dialog (the view's parent) when Caps Lock starts or stops mattering to
// the focused password box: wParam TRUE when the box has the focus and Caps Lock is on,
// FALSE when either ends; lParam the box's control id.
#define WM_BKEDIT_CAPSLOCK 3021

struct BkKeyboardSettings {
  int tabStop = 0;
  bool group = false;
  char16_t mnemonic = 0;  // upper case
  bool isDefault = false;
  bool isCancel = false;
};
