// The EDIT control's keyboard and mouse handling.
#include <algorithm>

#include "controls/edit_control.h"

namespace platform::controls {
namespace {

// Turns keys, typed characters and mouse messages into caret moves, selections and edits of the
// control's EditText. EditKeyDown takes the keys that move or act, EditChar the characters,
// including the control codes of Ctrl shortcuts, and EditMouse the clicks and drags. A new caret
// position or selection is followed by EditSelectionChanged, which updates the display. Deletions
// made here are reported through EditTextChanged and typing goes to EditReplaceSelection, both as
// ChangeSource::kUser.
bool KeyIsDown(int virtual_key) {
  return (GetKeyState(virtual_key) & 0x8000) != 0;
}

// The caret's horizontal position on another line, for Up and Down.
size_t SameColumnOnLine(EditState& edit, size_t line) {
  const POINT at = EditPosFromChar(edit, edit.text.caret());
  const RECT r = EditFormatRect(edit);
  const int row = static_cast<int>(line) - static_cast<int>(edit.first_line);
  return EditCharFromPos(edit, POINT{at.x, r.top + row * edit.line_height + edit.line_height / 2});
}

// With extend the selection grows or shrinks to the new position; without it no selection is left.
void Move(EditState& edit, size_t position, bool extend) {
  edit.text.MoveCaret(position, extend);
  EditSelectionChanged(edit);
}

// Left and Right without Shift end a selection at its side.
size_t Step(EditState& edit, bool forward, bool word, bool extend) {
  EditText& t = edit.text;
  // With 2 to 4 selected, Left goes to 2 and Right to 4, without a further step. Word moves skip
  // this and start from the caret.
  if (!extend && t.has_selection() && !word)
    return forward ? t.selection_end() : t.selection_start();
  const size_t caret = t.caret();
  if (word) return forward ? t.NextWordStart(caret) : t.PreviousWordStart(caret);
  return forward ? t.NextBoundary(caret) : t.PreviousBoundary(caret);
}

void Refuse() {
  MessageBeep(MB_OK);
}

}  // namespace

LRESULT EditKeyDown(EditState& edit, WPARAM virtual_key) {
  EditText& t = edit.text;
  const bool shift = KeyIsDown(VK_SHIFT);
  const bool control = KeyIsDown(VK_CONTROL);
  const size_t line = EditLineFromChar(edit, t.caret());
  switch (virtual_key) {
    case VK_LEFT:
      Move(edit, Step(edit, false, control, shift), shift);
      break;
    case VK_RIGHT:
      Move(edit, Step(edit, true, control, shift), shift);
      break;
    case VK_UP:
      // A single-line control has no other line, so Up and Down act as Left and Right, and Ctrl
      // makes no word move of them.
      if (!edit.multiline()) {
        Move(edit, Step(edit, false, false, shift), shift);
      } else if (line > 0) {
        Move(edit, SameColumnOnLine(edit, line - 1), shift);
      }
      break;
    case VK_DOWN:
      if (!edit.multiline()) {
        Move(edit, Step(edit, true, false, shift), shift);
      } else if (line + 1 < EditLineCount(edit)) {
        Move(edit, SameColumnOnLine(edit, line + 1), shift);
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (edit.multiline()) {
        // A page is the lines that show, less one kept for context.
        const RECT r = EditFormatRect(edit);
        // A height of 160 with lines of 16 gives 10 - 1 = 9. The page is at least one line, so the
        // key still moves in a very low control, and the inner max prevents a division by zero.
        const size_t page = static_cast<size_t>(
            std::max<LONG>(1, (r.bottom - r.top) / std::max(1, edit.line_height) - 1));
        const size_t count = EditLineCount(edit);
        // Compared before subtracting, as an unsigned line - page would wrap around near the top.
        const size_t target = virtual_key == VK_PRIOR ? (line > page ? line - page : 0)
                                                      : std::min(count - 1, line + page);
        // The view turns a page with the caret, as scrolling by a page would.
        if (target != line) {
          const size_t column_target = SameColumnOnLine(edit, target);
          // The view scrolls before the caret moves: Move brings the caret into view, so in the
          // other order its scrolling and the page would add up.
          EditScrollLines(
              edit, virtual_key == VK_PRIOR ? -static_cast<int>(page) : static_cast<int>(page));
          Move(edit, column_target, shift);
        }
      }
      break;
    case VK_HOME:
      // Lines are shown lines, so Home in a wrapped paragraph goes to the start of the wrapped
      // part and not of the paragraph.
      Move(edit, control ? 0 : EditLineStart(edit, line), shift);
      break;
    case VK_END:
      Move(edit, control ? t.length() : EditLineStart(edit, line) + EditLineLength(edit, line),
           shift);
      break;
    case VK_DELETE:
      // Shift+Delete cuts; with Ctrl held as well, the key deletes as it does alone.
      if (shift && !control) {
        EditCut(edit);
      } else if (edit.read_only()) {
        Refuse();
      } else if (t.DeleteForward() != EditText::Result::kUnchanged) {
        // Reached only if something was deleted, so the parent hears of no change when there was
        // none.
        EditTextChanged(edit, true, ChangeSource::kUser);
      }
      break;
    case VK_INSERT:
      // With both Ctrl and Shift held, neither copy nor paste happens.
      if (control && !shift) EditCopy(edit);
      if (shift && !control) EditPaste(edit);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT EditChar(EditState& edit, WCHAR character) {
  EditText& t = edit.text;
  const DWORD style = edit.style();
  // Ctrl with a letter arrives as the letter's place in the alphabet: V is the 22nd, hence 0x16.
  switch (character) {
    case 0x01:
      t.SelectAll();
      EditSelectionChanged(edit);
      return 0;  // Ctrl+A
    case 0x03:
      EditCopy(edit);
      return 0;  // Ctrl+C
    case 0x16:
      EditPaste(edit);
      return 0;  // Ctrl+V
    case 0x18:
      EditCut(edit);
      return 0;  // Ctrl+X
    case 0x1A:
      EditUndo(edit);
      return 0;  // Ctrl+Z
    default:
      break;
  }
  if (character == 0x08 || character == 0x7F) {
    // Tested before the word is selected below, so a refused key leaves the selection as it was.
    if (edit.read_only()) {
      Refuse();
      return 0;
    }
    // With a selection, Ctrl+Backspace deletes just that, as Backspace does.
    if (character == 0x7F && !t.has_selection()) {
      // Ctrl+Backspace takes the word before the caret.
      t.Select(t.PreviousWordStart(t.caret()), t.caret());
    }
    if (t.DeleteBackward() != EditText::Result::kUnchanged)
      EditTextChanged(edit, true, ChangeSource::kUser);
    return 0;
  }
  std::u16string insert;
  if (character == u'\r' || character == u'\n') {
    // Enter is dropped without a beep unless the control is multi-line and has ES_WANTRETURN.
    // Either character is stored as the pair \r\n.
    if (!edit.multiline() || !(style & ES_WANTRETURN)) return 0;
    insert = u"\r\n";
  } else if (character == u'\t') {
    if (!edit.multiline()) return 0;
    insert = u"\t";
  } else if (character < 0x20) {
    return 0;  // other control characters type nothing
  } else {
    if ((style & ES_NUMBER) && (character < u'0' || character > u'9')) {
      Refuse();
      return 0;
    }
    WCHAR c = character;
    // Changes only the letters a to z: b, 0x62, becomes 0x42, while an accented letter stays as
    // typed.
    if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - u'a' + u'A');
    if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
    insert.assign(1, c);
  }
  // Comes after the filters, so a character that types nothing returns without a beep even in a
  // read-only control.
  if (edit.read_only()) {
    Refuse();
    return 0;
  }
  EditReplaceSelection(edit, insert, true, true, ChangeSource::kUser);
  return 0;
}

LRESULT EditMouse(EditState& edit, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = edit.hwnd;
  // The coordinates are signed: during a drag the pointer can be left of or above the control.
  const POINT client{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  EditText& t = edit.text;
  switch (message) {
    case WM_LBUTTONDOWN: {
      // Taking the focus notifies the parent, which may destroy the control, so the state is
      // checked before it is used again.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (EditOf(hwnd) != &edit) return 0;
      const size_t at = EditCharFromPos(edit, client);
      t.MoveCaret(at, (wparam & MK_SHIFT) != 0);
      edit.dragging = true;
      // Capture keeps the moves and the release coming here when the pointer leaves the control.
      SetCapture(hwnd);
      EditSelectionChanged(edit);
      return 0;
    }
    case WM_MOUSEMOVE:
      // The button is tested too, so a drag whose release never arrived does not go on selecting.
      if (!edit.dragging || !(wparam & MK_LBUTTON)) return 0;
      t.MoveCaret(EditCharFromPos(edit, client), true);
      EditSelectionChanged(edit);
      return 0;
    case WM_LBUTTONUP:
      edit.dragging = false;
      // ReleaseCapture sends WM_CAPTURECHANGED back into this function; dragging is already false
      // by then, so it changes nothing.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK: {
      // A password box hides its words, so a double click takes it all.
      size_t start = 0;
      size_t end = t.length();
      if (!edit.masked()) t.WordAt(EditCharFromPos(edit, client), &start, &end);
      t.Select(start, end);
      // Moves with the button still held after a double click thus leave the selected word as it
      // is.
      edit.dragging = false;
      EditSelectionChanged(edit);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window may have taken the capture, and the release would then go there, so the
      // drag ends now.
      edit.dragging = false;
      return 0;
    default:
      return 0;
  }
}

}  // namespace platform::controls
