// The EDIT control: its per-window state and the pieces its window procedure is made of.
// Internal to the platform layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <win32/windows.h>

#include "controls/edit_text.h"

namespace platform::controls {

// A line as the control shows it: a line of the text, or a part of one that wraps.
struct LineSpan {
  size_t start = 0;
  size_t length = 0;
};

struct EditState {
  explicit EditState(DWORD style) : text((style & ES_MULTILINE) != 0) {}

  HWND hwnd = nullptr;
  EditText text;
  HFONT font = nullptr;  // null: the system font
  WCHAR password_char = 0;
  // It has had a password character: its text is a secret also while shown, and never
  // becomes the primary selection.
  bool holds_secret = false;
  bool focused = false;
  bool caret_on = false;  // the blinking caret's phase
  bool blinking = false;  // the blink timer runs
  DWORD last_input = 0;   // GetTickCount of the last key or click, or of taking the focus
  bool dragging = false;  // the left button selects
  bool modified = false;
  int scroll_x = 0;       // pixels scrolled off the left
  size_t first_line = 0;  // multi-line: first visible line
  int line_height = 16;
  // Made with a vertical scroll bar: it scrolls vertically also while the bar is hidden.
  bool scrolls_vertically = false;

  // The shown lines, remade when the text, the width, the font or the style changes.
  struct Layout {
    std::vector<LineSpan> lines;
    unsigned revision = 0;
    int width = -1;
    HFONT font = nullptr;
    bool wrap = false;
    bool valid = false;
  };
  mutable Layout layout;

  // The widths of one shown line: prefix[i] is the width of its first i characters. A
  // typed or deleted character of a single-line control re-measures only what changed.
  struct LineWidths {
    std::vector<int> prefix;
    unsigned revision = 0;
    size_t line = 0;
    size_t start = 0;
    HFONT font = nullptr;
    WCHAR password_char = 0;  // as shown: 0 when unmasked
    bool valid = false;
  };
  mutable LineWidths widths;
  mutable std::u16string mask_run;  // password characters, what a masked line shows

  DWORD style() const { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
  bool multiline() const { return (style() & ES_MULTILINE) != 0; }
  bool read_only() const { return (style() & ES_READONLY) != 0; }
  bool masked() const { return password_char != 0 && !multiline(); }
};

// The window procedure registered for the class "EDIT".
LRESULT CALLBACK EditWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
EditState* EditOf(HWND hwnd);

// Changes, with the notifications and repainting they bring.
enum class ChangeSource { kUser, kProgram };
// Replaces the selection; false when nothing changed. A user's insertion cut at the text
// limit also sounds the system beep, after EN_MAXTEXT.
bool EditReplaceSelection(EditState& edit, const std::u16string& insert, bool undoable,
                          bool typing = false, ChangeSource source = ChangeSource::kProgram);
void EditNotify(EditState& edit, WORD code);
// EN_UPDATE, repaint, caret, EN_CHANGE (unless told not to). A change the user made is
// painted and on the screen before EN_CHANGE, so that what the parent does about it (which
// may take a while) does not hold back the character's own drawing.
void EditTextChanged(EditState& edit, bool tell_change = true,
                     ChangeSource source = ChangeSource::kProgram);
void EditSelectionChanged(EditState& edit);  // repaint, caret
bool EditCopy(EditState& edit);              // false when refused (password, nothing selected)
bool EditCut(EditState& edit);
bool EditPaste(EditState& edit);
// The X primary selection: a selection the user made in a box that never had a password
// character is offered as it; a middle click inserts it where it points (false when nothing
// changed).
void EditOfferPrimary(EditState& edit);
bool EditPastePrimary(EditState& edit, POINT client);
bool EditClear(EditState& edit);
bool EditUndo(EditState& edit);

// Shown lines (edit_layout.cpp). A multi-line control without ES_AUTOHSCROLL or WS_HSCROLL
// wraps its lines at the width of its formatting rectangle, as Win32 does; the EM_ line
// messages count the shown lines.
bool EditWraps(const EditState& edit);
const std::vector<LineSpan>& EditLines(const EditState& edit);
size_t EditLineCount(const EditState& edit);
size_t EditLineStart(const EditState& edit, size_t line);
size_t EditLineLength(const EditState& edit, size_t line);
size_t EditLineFromChar(const EditState& edit, size_t position);
// The shown lines a text would take in this control, for checking a change before it is made.
size_t EditLineCountOf(const EditState& edit, const std::u16string& text);

// Layout and painting (edit_paint.cpp).
RECT EditFormatRect(const EditState& edit);
// Whole lines that fit in the formatting rectangle; at least one.
size_t EditVisibleLines(const EditState& edit);
// What is drawn: the text, or the password character once per character. A view of the
// control's own strings, valid until the next change or call.
std::u16string_view EditShownLine(const EditState& edit, size_t line);
// The widths of the line's first 0, 1, ... shown characters (its length + 1 values), valid
// until the next change or call.
const std::vector<int>& EditLineWidths(const EditState& edit, size_t line);
// Position of a character in client coordinates (top-left of its cell).
POINT EditPosFromChar(EditState& edit, size_t position);
size_t EditCharFromPos(EditState& edit, POINT client);
void EditScrollCaretIntoView(EditState& edit);
void EditUpdateCaret(EditState& edit);
void EditPaint(EditState& edit, HDC dc);
// Width of a text as the control would show it in one line.
int EditTextWidth(const EditState& edit, const std::u16string& text);
// Widths of the text's first 1, 2, ... characters, measured in one pass.
std::vector<INT> EditPartialWidths(const EditState& edit, const std::u16string& text);
// Scrolls a multi-line control by whole lines (negative: up).
void EditScrollLines(EditState& edit, int lines);
void EditMeasureFont(EditState& edit);

// Input (edit_input.cpp).
LRESULT EditKeyDown(EditState& edit, WPARAM virtual_key);
LRESULT EditChar(EditState& edit, WCHAR character);
LRESULT EditMouse(EditState& edit, UINT message, WPARAM wparam, LPARAM lparam);

// The context menu (edit_context_menu.cpp): shown at a screen point.
void EditContextMenu(EditState& edit, POINT screen);

}  // namespace platform::controls
