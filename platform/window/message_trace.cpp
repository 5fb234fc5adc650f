// Names of messages and the msg and paint lines of the trace. A line names a message by
// its number and a window by its class, handle and id; parameters and window text stay
// out, since they carry what the user types.
#include "window/message_trace.h"

#include <cstdio>
#include <string>

#include "kernel/trace.h"
#include "kernel/unicode.h"
#include "window/window_state.h"

namespace platform::window {
namespace {

// Builds trace text in stages: the table pairs message numbers with their spelling, MessageName
// searches it and falls back to ranges and then to plain hex, and the trace functions join the
// result with the window tag from Describe. Both trace functions ask trace::On about their own
// channel first and return before a string is built, so a channel that is off costs one check per
// call. The code keeps no state and only reads the window.
struct NamedMessage {
  UINT message;
  // Points at a string literal, which lives as long as the program, so nobody owns or frees it.
  const char* name;
};

// The # operator spells the argument as written, before macro expansion, so WM_CLOSE gives the
// pair 0x10 and "WM_CLOSE". Pass the constant's own name: a plain number or an alias would be
// printed just as it was typed.
#define CHECKPASS_NAMED(message) \
  NamedMessage {                 \
    message, #message            \
  }

// The lookup scans from the top and takes the first match, so order would matter only if two
// entries shared a number. A message left out of the table is still traced, by range or by number.
constexpr NamedMessage kNames[] = {
    CHECKPASS_NAMED(WM_NULL),
    CHECKPASS_NAMED(WM_CREATE),
    CHECKPASS_NAMED(WM_DESTROY),
    CHECKPASS_NAMED(WM_MOVE),
    CHECKPASS_NAMED(WM_SIZE),
    CHECKPASS_NAMED(WM_ACTIVATE),
    CHECKPASS_NAMED(WM_SETFOCUS),
    CHECKPASS_NAMED(WM_KILLFOCUS),
    CHECKPASS_NAMED(WM_ENABLE),
    CHECKPASS_NAMED(WM_SETREDRAW),
    CHECKPASS_NAMED(WM_SETTEXT),
    CHECKPASS_NAMED(WM_GETTEXT),
    CHECKPASS_NAMED(WM_GETTEXTLENGTH),
    CHECKPASS_NAMED(WM_PAINT),
    CHECKPASS_NAMED(WM_CLOSE),
    CHECKPASS_NAMED(WM_QUIT),
    CHECKPASS_NAMED(WM_ERASEBKGND),
    CHECKPASS_NAMED(WM_SHOWWINDOW),
    CHECKPASS_NAMED(WM_SETTINGCHANGE),
    CHECKPASS_NAMED(WM_ACTIVATEAPP),
    CHECKPASS_NAMED(WM_CANCELMODE),
    CHECKPASS_NAMED(WM_SETCURSOR),
    CHECKPASS_NAMED(WM_MOUSEACTIVATE),
    CHECKPASS_NAMED(WM_GETMINMAXINFO),
    CHECKPASS_NAMED(WM_NEXTDLGCTL),
    CHECKPASS_NAMED(WM_DRAWITEM),
    CHECKPASS_NAMED(WM_MEASUREITEM),
    CHECKPASS_NAMED(WM_SETFONT),
    CHECKPASS_NAMED(WM_GETFONT),
    CHECKPASS_NAMED(WM_WINDOWPOSCHANGING),
    CHECKPASS_NAMED(WM_WINDOWPOSCHANGED),
    CHECKPASS_NAMED(WM_COPYDATA),
    CHECKPASS_NAMED(WM_NOTIFY),
    CHECKPASS_NAMED(WM_HELP),
    CHECKPASS_NAMED(WM_CONTEXTMENU),
    CHECKPASS_NAMED(WM_STYLECHANGING),
    CHECKPASS_NAMED(WM_STYLECHANGED),
    CHECKPASS_NAMED(WM_GETICON),
    CHECKPASS_NAMED(WM_SETICON),
    CHECKPASS_NAMED(WM_NCCREATE),
    CHECKPASS_NAMED(WM_NCDESTROY),
    CHECKPASS_NAMED(WM_NCCALCSIZE),
    CHECKPASS_NAMED(WM_NCHITTEST),
    CHECKPASS_NAMED(WM_NCPAINT),
    CHECKPASS_NAMED(WM_NCACTIVATE),
    CHECKPASS_NAMED(WM_GETDLGCODE),
    CHECKPASS_NAMED(WM_NCMOUSEMOVE),
    CHECKPASS_NAMED(WM_NCLBUTTONDOWN),
    CHECKPASS_NAMED(WM_NCLBUTTONUP),
    CHECKPASS_NAMED(WM_NCLBUTTONDBLCLK),
    CHECKPASS_NAMED(WM_NCRBUTTONDOWN),
    CHECKPASS_NAMED(WM_NCRBUTTONUP),
    CHECKPASS_NAMED(EM_GETSEL),
    CHECKPASS_NAMED(EM_SETSEL),
    CHECKPASS_NAMED(EM_GETRECT),
    CHECKPASS_NAMED(EM_SETRECT),
    CHECKPASS_NAMED(EM_SCROLLCARET),
    CHECKPASS_NAMED(EM_GETMODIFY),
    CHECKPASS_NAMED(EM_SETMODIFY),
    CHECKPASS_NAMED(EM_GETLINECOUNT),
    CHECKPASS_NAMED(EM_REPLACESEL),
    CHECKPASS_NAMED(EM_LIMITTEXT),
    CHECKPASS_NAMED(EM_CANUNDO),
    CHECKPASS_NAMED(EM_UNDO),
    CHECKPASS_NAMED(EM_SETPASSWORDCHAR),
    CHECKPASS_NAMED(EM_EMPTYUNDOBUFFER),
    CHECKPASS_NAMED(EM_SETREADONLY),
    CHECKPASS_NAMED(EM_GETPASSWORDCHAR),
    CHECKPASS_NAMED(EM_SETMARGINS),
    CHECKPASS_NAMED(EM_GETMARGINS),
    CHECKPASS_NAMED(EM_GETLIMITTEXT),
    CHECKPASS_NAMED(EM_POSFROMCHAR),
    CHECKPASS_NAMED(EM_CHARFROMPOS),
    CHECKPASS_NAMED(WM_KEYDOWN),
    CHECKPASS_NAMED(WM_KEYUP),
    CHECKPASS_NAMED(WM_CHAR),
    CHECKPASS_NAMED(WM_DEADCHAR),
    CHECKPASS_NAMED(WM_SYSKEYDOWN),
    CHECKPASS_NAMED(WM_SYSKEYUP),
    CHECKPASS_NAMED(WM_SYSCHAR),
    CHECKPASS_NAMED(WM_UNICHAR),
    CHECKPASS_NAMED(WM_INITDIALOG),
    CHECKPASS_NAMED(WM_COMMAND),
    CHECKPASS_NAMED(WM_SYSCOMMAND),
    CHECKPASS_NAMED(WM_TIMER),
    CHECKPASS_NAMED(WM_HSCROLL),
    CHECKPASS_NAMED(WM_VSCROLL),
    CHECKPASS_NAMED(WM_INITMENUPOPUP),
    CHECKPASS_NAMED(WM_MENUSELECT),
    CHECKPASS_NAMED(WM_ENTERIDLE),
    CHECKPASS_NAMED(WM_CTLCOLOREDIT),
    CHECKPASS_NAMED(WM_CTLCOLORBTN),
    CHECKPASS_NAMED(WM_CTLCOLORDLG),
    CHECKPASS_NAMED(WM_CTLCOLORSTATIC),
    CHECKPASS_NAMED(WM_MOUSEMOVE),
    CHECKPASS_NAMED(WM_LBUTTONDOWN),
    CHECKPASS_NAMED(WM_LBUTTONUP),
    CHECKPASS_NAMED(WM_LBUTTONDBLCLK),
    CHECKPASS_NAMED(WM_RBUTTONDOWN),
    CHECKPASS_NAMED(WM_RBUTTONUP),
    CHECKPASS_NAMED(WM_RBUTTONDBLCLK),
    CHECKPASS_NAMED(WM_MBUTTONDOWN),
    CHECKPASS_NAMED(WM_MBUTTONUP),
    CHECKPASS_NAMED(WM_MOUSEWHEEL),
    CHECKPASS_NAMED(WM_PARENTNOTIFY),
    CHECKPASS_NAMED(WM_ENTERMENULOOP),
    CHECKPASS_NAMED(WM_EXITMENULOOP),
    CHECKPASS_NAMED(WM_CAPTURECHANGED),
    CHECKPASS_NAMED(WM_MOVING),
    CHECKPASS_NAMED(WM_ENTERSIZEMOVE),
    CHECKPASS_NAMED(WM_EXITSIZEMOVE),
    CHECKPASS_NAMED(WM_MOUSEHOVER),
    CHECKPASS_NAMED(WM_MOUSELEAVE),
    CHECKPASS_NAMED(WM_NCMOUSELEAVE),
    CHECKPASS_NAMED(WM_CUT),
    CHECKPASS_NAMED(WM_COPY),
    CHECKPASS_NAMED(WM_PASTE),
    CHECKPASS_NAMED(WM_CLEAR),
    CHECKPASS_NAMED(WM_UNDO),
    CHECKPASS_NAMED(WM_PRINT),
    CHECKPASS_NAMED(WM_PRINTCLIENT),
    CHECKPASS_NAMED(WM_THEMECHANGED),
};

#undef CHECKPASS_NAMED

// A 64-bit value needs at most 16 digits, and with "0x" and the terminator that is 19 characters,
// which fit the buffer. Digits are not padded: 5 gives "0x5" and 0 gives "0x0".
std::string Hex(unsigned long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", value);
  return text;
}

// "Edit 0x10004 id=1001": what tells one window from another and nothing of its content.
std::string Describe(const Window& w) {
  // A window without a class record shows "?" so that the handle stays the second word of the tag.
  // The class name is UTF-16 and has to be converted before it joins the narrow string.
  std::string text = w.window_class ? Utf16ToUtf8(w.window_class->name) : std::string("?");
  text += ' ';
  // The handle is printed as its pointer value, which lets lines about the same window be matched
  // with each other.
  text += Hex(reinterpret_cast<std::uintptr_t>(w.hwnd));
  // An id of zero is left out, so such a tag ends with the handle.
  if (w.id) {
    text += " id=";
    text += std::to_string(w.id);
  }
  return text;
}

}  // namespace

// Exact names are tried before the ranges. After that 0x8003 becomes "WM_APP+0x3", 0x405 becomes
// "WM_USER+0x5" and 0xC001 stays "0xc001".
std::string MessageName(UINT message) {
  for (const NamedMessage& named : kNames)
    if (named.message == message) return named.name;
  // 0xBFFF ends the application range. Numbers above it belong to messages registered by string at
  // run time, so an offset from WM_APP would say nothing about them.
  if (message >= WM_APP && message <= 0xBFFF) return "WM_APP+" + Hex(message - WM_APP);
  if (message >= WM_USER && message < WM_APP) return "WM_USER+" + Hex(message - WM_USER);
  // Reached by numbers above 0xBFFF and by numbers below WM_USER that have no entry in the table.
  return Hex(message);
}

void TraceMessage(const Window& w, UINT message, int depth) {
  if (!trace::On(trace::kMessages)) return;
  // Two spaces for each level below the first: depth 1 gives none and depth 3 gives four. Zero and
  // negative depths are held at no indent, because a negative number converted to size_t would ask
  // for a huge string.
  std::string text(static_cast<size_t>(depth > 0 ? depth - 1 : 0) * 2, ' ');
  text += MessageName(message);
  text += " -> ";
  text += Describe(w);
  trace::Line(trace::kMessages, text);
}

// The window tag comes first here, since the channel already says that the line is about painting.
void TracePaint(const Window& w, const RECT& paint) {
  if (!trace::On(trace::kPaint)) return;
  std::string text = Describe(w);
  // Gives text such as "rect=(0,0)-(100,20)". As usual for a RECT, the right and bottom edges lie
  // just outside the area, so this one is 100 wide and 20 high.
  text += " rect=(" + std::to_string(paint.left) + "," + std::to_string(paint.top) + ")-(" +
          std::to_string(paint.right) + "," + std::to_string(paint.bottom) + ")";
  trace::Line(trace::kPaint, text);
}

}  // namespace platform::window
