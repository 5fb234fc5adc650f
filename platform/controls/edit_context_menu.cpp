// The EDIT control's own context menu: Undo, Cut, Copy, Paste, Delete and Select All, each
// enabled only when it can do something, named in the user's interface language.
#include "controls/edit_control.h"
#include "controls/system_strings.h"

namespace platform::controls {
namespace {

// The items carry the messages they stand for; Select All has EM_SETSEL's number.
constexpr UINT kSelectAll = EM_SETSEL;

}  // namespace

void EditContextMenu(EditState& edit, POINT screen) {
  HWND hwnd = edit.hwnd;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (EditOf(hwnd) != &edit) return;
  const EditText& t = edit.text;
  const bool selection = t.has_selection();
  const bool writable = !edit.read_only();
  const bool can_copy = selection && !edit.masked();
  const bool has_clipboard_text = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  const bool all_selected = t.selection_start() == 0 && t.selection_end() == t.length();

  HMENU menu = CreatePopupMenu();
  auto add = [&](UINT id, SystemText text, bool enabled) {
    AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, SystemString(text));
  };
  add(WM_UNDO, SystemText::kUndo, writable && t.CanUndo());
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(WM_CUT, SystemText::kCut, can_copy && writable);
  add(WM_COPY, SystemText::kCopy, can_copy);
  add(WM_PASTE, SystemText::kPaste, writable && has_clipboard_text);
  add(WM_CLEAR, SystemText::kDelete, selection && writable);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(kSelectAll, SystemText::kSelectAll, t.length() > 0 && !all_selected);

  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x,
                     screen.y, 0, hwnd, nullptr));
  DestroyMenu(menu);
  if (EditOf(hwnd) != &edit) return;
  switch (chosen) {
    case WM_UNDO:
      EditUndo(edit);
      break;
    case WM_CUT:
      EditCut(edit);
      break;
    case WM_COPY:
      EditCopy(edit);
      break;
    case WM_PASTE:
      EditPaste(edit);
      break;
    case WM_CLEAR:
      EditClear(edit);
      break;
    case kSelectAll:
      edit.text.SelectAll();
      EditSelectionChanged(edit);
      break;
    default:
      break;
  }
}

}  // namespace platform::controls
