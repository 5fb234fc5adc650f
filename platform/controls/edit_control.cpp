// The EDIT control's window procedure and its messages.
// Departure from Win32: scroll bars are drawn inside the client area and only show the
// position; they take no clicks.
#include "controls/edit_control.h"

#include <cstring>
#include <memory>

namespace platform::controls {
namespace {

// Gives each EDIT window an EditState, kept as a window property from WM_NCCREATE to WM_NCDESTROY,
// and turns the window's messages into calls on that state. EditWindowProc looks the state up,
// notes keys and clicks for the caret's blinking and passes the message to HandleEditMessage,
// whose switch answers simple queries itself and hands editing, layout, painting and input to the
// Edit functions. What a parent does on a notification can destroy the window and the state with
// it; comparing EditOf(hwnd) with the old pointer tells whether it is still there.
constexpr WCHAR kStateProperty[] = u"platform.edit.state";
// Out of the way of the small ids a subclass of the control would pick for its own timers.
constexpr UINT_PTR kBlinkTimer = 0xCA7E;
// The limit a new control starts with, until EM_LIMITTEXT sets another.
constexpr size_t kDefaultLimit = 32767;

// Zero asks for the largest limit of the control's kind: 4294967295 for multi-line, 2147483646 for
// single-line. Other values pass through unchanged.
size_t LimitFromMessage(const EditState& edit, WPARAM wparam) {
  if (wparam != 0) return static_cast<size_t>(wparam);
  return edit.multiline() ? 0xFFFFFFFFu : 0x7FFFFFFEu;
}

// The caret rests, shown, after this long without a key or a click, as desktop toolkits
// let it: an idle window then wakes nobody.
constexpr DWORD kBlinkRestMs = 10000;

// Begins with the caret on and a full rest period ahead. SetTimer with an id already in use
// replaces that timer, so a second call adds none. It does not repaint: WM_SETFOCUS does so
// itself, and a resting caret is already on.
void StartBlinking(EditState& edit) {
  edit.caret_on = true;
  edit.blinking = true;
  edit.last_input = GetTickCount();
  SetTimer(edit.hwnd, kBlinkTimer, GetCaretBlinkTime(), nullptr);
}

// Leaves caret_on alone, so the caller picks the phase that stays: on when Blink lets the caret
// rest, off when the focus is lost.
void StopBlinking(EditState& edit) {
  edit.blinking = false;
  KillTimer(edit.hwnd, kBlinkTimer);
}

void Blink(EditState& edit) {
  // The unsigned difference stays right when GetTickCount wraps: from 0xFFFFFF00 to 0x00000100 it
  // gives 0x200, or 512 ms.
  if (GetTickCount() - edit.last_input >= kBlinkRestMs) {
    StopBlinking(edit);
    // The caret is already on the screen, so the last tick needs no repaint. In the off phase it
    // is turned on once more and stays so.
    if (edit.caret_on) return;
    edit.caret_on = true;
  } else {
    edit.caret_on = !edit.caret_on;
  }
  // Changing the flag draws nothing by itself; the repaint makes the new phase visible.
  InvalidateRect(edit.hwnd, nullptr, FALSE);
}

// Mouse moves and timer ticks do not count, so a pointer passing over the control does not keep
// the caret from its rest.
bool IsKeyOrClick(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

// Messages by which a user selects: the end of a drag, a double click, keys.
bool SelectsByUser(UINT message) {
  // The button press and the moves of a drag are left out, so a drag is offered once, at its
  // release, and not at each step.
  return message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK || message == WM_KEYDOWN;
}

LRESULT HandleEditMessage(HWND hwnd, EditState& e, UINT message, WPARAM wparam, LPARAM lparam);

// A key or a click wakes a resting caret.
void NoteInput(EditState& edit) {
  // Noted also while the caret blinks, which puts off its rest: a key 9 seconds after the last one
  // keeps it blinking until second 19.
  edit.last_input = GetTickCount();
  if (edit.focused && !edit.blinking) StartBlinking(edit);
}

// Reads the style anew and changes just the one bit. EditState keeps no copy of the style, so
// read_only() and multiline() follow at their next call.
void SetStyleBit(HWND hwnd, DWORD bit, bool on) {
  auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  style = on ? (style | bit) : (style & ~bit);
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
}

// Builds the state completely before SetPropW makes it reachable through EditOf. Runs on
// WM_NCCREATE, so the later creation messages already find it.
LRESULT OnCreate(HWND hwnd, const CREATESTRUCTW* create) {
  // The style is handed over because style() reads it from hwnd, which the new state does not have
  // yet.
  auto edit = std::make_unique<EditState>(static_cast<DWORD>(create->style));
  edit->hwnd = hwnd;
  edit->text.set_limit(kDefaultLimit);
  // ES_PASSWORD on a multi-line control is passed over here, so its text starts out unmasked and
  // not secret.
  if ((create->style & ES_PASSWORD) && !(create->style & ES_MULTILINE)) edit->password_char = u'*';
  edit->holds_secret = edit->password_char != 0;
  edit->scrolls_vertically = (create->style & WS_VSCROLL) != 0;
  // The name can be a resource number in place of a pointer; reading that as a string would access
  // an invalid address.
  if (create->lpszName && !IS_INTRESOURCE(create->lpszName)) edit->text.SetText(create->lpszName);
  // From here the window property owns the state, and Destroy deletes it.
  SetPropW(hwnd, kStateProperty, edit.release());
  return TRUE;
}

// max_count includes the terminating zero, the returned count does not: "hello" with a max_count
// of 4 stores "hel" and a zero and returns 3.
LRESULT GetText(EditState& edit, WPARAM max_count, LPWSTR buffer) {
  if (!buffer || max_count == 0) return 0;
  const std::u16string& text = edit.text.text();
  const size_t n = std::min<size_t>(text.size(), max_count - 1);
  std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<LRESULT>(n);
}

// Either pointer may be null. The pointers receive 32-bit positions, but the result has 16 bits
// for each: a selection from 2 to 5 returns 0x00050002, and a position above 65535 makes it -1.
LRESULT GetSel(const EditState& edit, WPARAM wparam, LPARAM lparam) {
  const size_t start = edit.text.selection_start();
  const size_t end = edit.text.selection_end();
  if (auto* p = reinterpret_cast<DWORD*>(wparam)) *p = static_cast<DWORD>(start);
  if (auto* p = reinterpret_cast<DWORD*>(lparam)) *p = static_cast<DWORD>(end);
  if (start > 0xFFFF || end > 0xFFFF) return -1;
  return static_cast<LRESULT>(MAKELONG(start, end));
}

void SetSel(EditState& edit, WPARAM wparam, LPARAM lparam) {
  // Going through int keeps -1 negative even if the sender filled only the lower 32 bits.
  const auto start = static_cast<INT_PTR>(static_cast<int>(wparam));
  const auto end = static_cast<INT_PTR>(static_cast<int>(lparam));
  const size_t length = edit.text.length();
  if (start < 0) {
    // Removes the selection and leaves the caret where it is.
    edit.text.MoveCaret(edit.text.caret(), false);
  } else {
    // A negative end means the end of the text, so 0 and -1 select everything.
    const size_t to = end < 0 ? length : static_cast<size_t>(end);
    edit.text.Select(static_cast<size_t>(start), to);
  }
  // Unlike a key press, EM_SETSEL leaves scrolling to EM_SCROLLCARET.
  EditUpdateCaret(edit);
  InvalidateRect(edit.hwnd, nullptr, TRUE);
}

void Destroy(HWND hwnd) {
  // The property goes first, so EditOf answers null before the state is deleted.
  auto* edit = static_cast<EditState*>(RemovePropW(hwnd, kStateProperty));
  KillTimer(hwnd, kBlinkTimer);
  delete edit;
}

}  // namespace

// Null before WM_NCCREATE and from WM_NCDESTROY on, so a caller that held a state across a call
// can compare to learn whether it still exists.
EditState* EditOf(HWND hwnd) {
  return static_cast<EditState*>(GetPropW(hwnd, kStateProperty));
}

LRESULT CALLBACK EditWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // The state is made before the default handling, so messages sent during that handling already
    // find it.
    OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lparam));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  EditState* edit = EditOf(hwnd);
  // Messages can arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, and get the default
  // handling.
  if (!edit) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // The edit pointer dangles after this; the default handling needs only the window.
    Destroy(hwnd);
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  EditState& e = *edit;
  if (IsKeyOrClick(message)) NoteInput(e);
  if (SelectsByUser(message)) {
    // A selection the user makes becomes the primary selection.
    const size_t start = e.text.selection_start(), end = e.text.selection_end();
    const LRESULT result = HandleEditMessage(hwnd, e, message, wparam, lparam);
    // The EditOf test must come first, for the handler may have destroyed the state that e refers
    // to. A button release counts even with an unchanged selection, because the moves before it
    // did the selecting.
    if (EditOf(hwnd) == edit && (e.text.selection_start() != start ||
                                 e.text.selection_end() != end || message == WM_LBUTTONUP))
      EditOfferPrimary(e);
    return result;
  }
  return HandleEditMessage(hwnd, e, message, wparam, lparam);
}

namespace {

LRESULT HandleEditMessage(HWND hwnd, EditState& e, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      EditMeasureFont(e);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // In a dialog, a multi-line control thus gets Enter and Tab itself, while a single-line one
      // leaves them to the dialog.
      if (e.multiline()) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lparam);
      e.text.SetText(text ? std::u16string(text) : std::u16string());
      // The old scroll position could lie beyond the end of the new text.
      e.scroll_x = 0;
      e.first_line = 0;
      e.modified = false;
      DefWindowProcW(hwnd, message, wparam, lparam);
      if (EditOf(hwnd) != &e) return TRUE;
      // A multi-line control does not send EN_CHANGE for text set with WM_SETTEXT.
      EditTextChanged(e, !e.multiline());
      // Cleared again after the notifications, so that text set by the program counts as
      // unmodified whatever ran in between.
      if (EditOf(hwnd) == &e) e.modified = false;
      return TRUE;
    }
    case WM_GETTEXT:
      return GetText(e, wparam, reinterpret_cast<LPWSTR>(lparam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(e.text.length());
    case WM_SETFONT:
      e.font = reinterpret_cast<HFONT>(wparam);
      EditMeasureFont(e);
      // Other character widths and line heights can put the caret outside the view.
      EditScrollCaretIntoView(e);
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e.font);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return TRUE;  // painted with the text, in the parent's colours
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(hwnd, &ps)) {
        EditPaint(e, dc);
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    case WM_PRINTCLIENT:
      EditPaint(e, reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_SETFOCUS:
      e.focused = true;
      // The caret must exist before it can be placed, and a new one is hidden until ShowCaret.
      CreateCaret(hwnd, nullptr, 1, e.line_height);
      EditUpdateCaret(e);
      ShowCaret(hwnd);
      StartBlinking(e);
      InvalidateRect(hwnd, nullptr, TRUE);
      // Sent last, since the parent's answer may destroy the control; nothing here uses the state
      // afterwards.
      EditNotify(e, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e.focused = false;
      // StopBlinking does not change the phase, so the caret is turned off here.
      e.caret_on = false;
      e.dragging = false;
      StopBlinking(e);
      HideCaret(hwnd);
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, TRUE);
      EditNotify(e, EN_KILLFOCUS);
      return 0;
    case WM_TIMER:
      // KillTimer does not take back a tick already in the queue, so one may come after blinking
      // has stopped.
      if (wparam == kBlinkTimer && e.blinking) Blink(e);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return TRUE;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_KEYDOWN:
      return EditKeyDown(e, wparam);
    case WM_SYSKEYDOWN:
      if (wparam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
        // Shift+F10 asks for the context menu at the caret, as the menu key does.
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_KEYUP:
      if (wparam == VK_APPS) {
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_MOUSEWHEEL:
      if (!e.multiline()) return DefWindowProcW(hwnd, message, wparam, lparam);
      // Turning the wheel away from the user by one notch gives -3 * 120 / 120 = -3, three lines
      // up. Multiplying first lets a half notch of 60 still move one line.
      EditScrollLines(e, -3 * GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA);
      return 0;
    case WM_CHAR:
      return EditChar(e, static_cast<WCHAR>(wparam));
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_CAPTURECHANGED:
      return EditMouse(e, message, wparam, lparam);
    case WM_MBUTTONDOWN:
      SetFocus(hwnd);
      EditPastePrimary(e, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return 0;
    case WM_RBUTTONUP: {
      // The context menu comes on the release, as DefWindowProcW asks for it on Win32.
      POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // Mouse messages give client coordinates, WM_CONTEXTMENU takes screen coordinates.
      ClientToScreen(hwnd, &screen);
      // Sent as a message instead of calling EditContextMenu, so a subclass of the control can
      // show its own menu.
      SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                   MAKELPARAM(screen.x, screen.y));
      return 0;
    }
    case WM_CONTEXTMENU: {
      POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // Marks a request from the keyboard, which has no pointer position; the menu then opens at
      // the caret.
      if (lparam == -1) {
        screen = EditPosFromChar(e, e.text.caret());
        ClientToScreen(hwnd, &screen);
      }
      EditContextMenu(e, screen);
      return 0;
    }
    case WM_COPY:
      EditCopy(e);
      return 0;
    case WM_CUT:
      EditCut(e);
      return 0;
    case WM_PASTE:
      EditPaste(e);
      return 0;
    case WM_CLEAR:
      EditClear(e);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      return EditUndo(e);
    case EM_CANUNDO:
      return e.text.CanUndo();
    case EM_EMPTYUNDOBUFFER:
      e.text.EmptyUndo();
      return 0;
    case EM_GETSEL:
      return GetSel(e, wparam, lparam);
    case EM_SETSEL:
      SetSel(e, wparam, lparam);
      return 0;
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<LPCWSTR>(lparam);
      // A null text counts as empty and so deletes the selection. A nonzero wparam makes the
      // change undoable.
      EditReplaceSelection(e, text ? std::u16string(text) : std::u16string(), wparam != 0);
      return 0;
    }
    case EM_SCROLLCARET:
      EditSelectionChanged(e);
      return TRUE;
    case EM_LIMITTEXT:
      e.text.set_limit(LimitFromMessage(e, wparam));
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e.text.limit());
    case EM_SETPASSWORDCHAR:
      // Multi-line controls have no password character.
      if (e.multiline()) return 0;
      e.password_char = static_cast<WCHAR>(wparam);
      // Goes only from false to true: setting the character to 0 shows the text but does not end
      // its being a secret.
      e.holds_secret = e.holds_secret || e.password_char != 0;
      SetStyleBit(hwnd, ES_PASSWORD, e.password_char != 0);
      // Masked and plain characters differ in width, so the scroll position and the caret's place
      // are worked out again.
      EditScrollCaretIntoView(e);
      EditUpdateCaret(e);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return e.password_char;
    case EM_SETREADONLY:
      SetStyleBit(hwnd, ES_READONLY, wparam != 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_GETMODIFY:
      return e.modified;
    case EM_SETMODIFY:
      e.modified = wparam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(EditLineCount(e));
    case EM_LINEFROMCHAR: {
      const auto at = static_cast<INT_PTR>(static_cast<int>(wparam));
      return static_cast<LRESULT>(
          EditLineFromChar(e, at < 0 ? e.text.selection_start() : static_cast<size_t>(at)));
    }
    case EM_LINEINDEX: {
      const auto line = static_cast<INT_PTR>(static_cast<int>(wparam));
      // A negative number asks for the line with the caret. EM_LINEFROMCHAR differs: there it
      // means the line where the selection starts.
      const size_t which =
          line < 0 ? EditLineFromChar(e, e.text.caret()) : static_cast<size_t>(line);
      if (which >= EditLineCount(e)) return -1;
      return static_cast<LRESULT>(EditLineStart(e, which));
    }
    case EM_LINELENGTH: {
      const auto at = static_cast<INT_PTR>(static_cast<int>(wparam));
      const size_t position = at < 0 ? e.text.caret() : static_cast<size_t>(at);
      return static_cast<LRESULT>(EditLineLength(e, EditLineFromChar(e, position)));
    }
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<LRESULT>(e.multiline() ? e.first_line : 0);
    case EM_POSFROMCHAR: {
      // The position just after the last character is valid. wparam is unsigned, so a -1 is very
      // large and is turned down too.
      if (wparam > e.text.length()) return -1;
      const POINT p = EditPosFromChar(e, static_cast<size_t>(wparam));
      return static_cast<LRESULT>(MAKELONG(p.x, p.y));
    }
    case EM_CHARFROMPOS: {
      const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      const size_t position = EditCharFromPos(e, p);
      return static_cast<LRESULT>(MAKELONG(position, EditLineFromChar(e, position)));
    }
    case EM_GETRECT:
      if (auto* r = reinterpret_cast<RECT*>(lparam)) *r = EditFormatRect(e);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace
}  // namespace platform::controls
