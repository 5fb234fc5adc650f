// The tooltip control ("tooltips_class32"): tools added with TTM_ADDTOOLW, mouse messages
// relayed with TTM_RELAYEVENT, and a topmost popup that shows the tool's text near the
// pointer after the hover delay and hides when the pointer leaves, a button goes down or
// the text becomes empty. Departures from Win32: a tool's text given as a string resource
// shows as empty, tracking and balloon tips are not made, and a tip shows whether or not
// its tool's window is active, as if every tooltip had TTS_ALWAYSTIP.
#include "controls/tooltip_control.h"

#include <algorithm>
#include <memory>

#include "controls/tooltip_tools.h"

namespace platform::controls {
namespace {

constexpr UINT_PTR kTimer = 1;
// The longest single wait; a later deadline is waited for in steps of it.
constexpr UINT kLongestWaitMs = 60000;
constexpr int kPadding = 3;
constexpr int kBelowPointer = 20;

void Hide(Tooltip& t) {
  t.shown_text.clear();
  if (IsWindowVisible(t.hwnd)) ShowWindow(t.hwnd, SW_HIDE);
}

HFONT FontOf(const Tooltip& t) {
  return t.font ? t.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

RECT MeasureText(const Tooltip& t, const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(t));
  RECT r{0, 0, t.max_width > 0 ? t.max_width : 0, 0};
  UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
  if (t.max_width > 0) format |= DT_WORDBREAK;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  SelectObject(dc, old);
  DeleteDC(dc);
  return r;
}

// Shows the current tool's text below the pointer, kept on the screen; false when the text
// is empty.
bool Show(Tooltip& t) {
  Tool* tool = ToolByKey(t, t.timing.tool());
  if (!tool) return false;
  HWND hwnd = t.hwnd;
  std::u16string text = TextOf(t, *tool);
  if (TooltipOf(hwnd) != &t) return false;
  text = Shown(hwnd, text);
  if (text.empty()) return false;
  t.shown_text = text;
  const RECT r = MeasureText(t, text);
  const int cx = (r.right - r.left) + 2 * kPadding + 2;
  const int cy = (r.bottom - r.top) + 2 * kPadding + 2;
  POINT at{};
  GetCursorPos(&at);
  int x = at.x;
  int y = at.y + kBelowPointer;
  const int screen_w = GetSystemMetrics(SM_CXSCREEN);
  const int screen_h = GetSystemMetrics(SM_CYSCREEN);
  if (x + cx > screen_w) x = screen_w - cx;
  if (y + cy > screen_h) y = at.y - cy;
  x = std::max(x, 0);
  y = std::max(y, 0);
  SetWindowPos(hwnd, HWND_TOPMOST, x, y, cx, cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

void Apply(Tooltip& t, TooltipTiming::Action action) {
  if (action == TooltipTiming::Action::kHide) Hide(t);
  if (action == TooltipTiming::Action::kShow && (!t.active || !Show(t))) {
    t.timing.Cancel();
    Hide(t);
  }
}

// Runs the timer until the next deadline and stops it when none is left: the pointer
// leaving is heard of, not polled for, so a tip that has come and gone costs nothing more.
void Schedule(Tooltip& t) {
  const int deadline = t.timing.NextDeadline(GetTickCount());
  if (deadline < 0) {
    KillTimer(t.hwnd, kTimer);
    return;
  }
  SetTimer(t.hwnd, kTimer,
           std::clamp<UINT>(static_cast<UINT>(deadline), USER_TIMER_MINIMUM, kLongestWaitMs),
           nullptr);
}

void Relay(Tooltip& t, const MSG* msg) {
  if (!msg || !t.active) return;
  const DWORD now = GetTickCount();
  switch (msg->message) {
    case WM_MOUSEMOVE: {
      const POINT client{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      const TooltipTiming::Tool tool = ToolAt(t, msg->hwnd, client);
      if (tool != 0 && IsWindow(msg->hwnd)) WatchLeave(t, msg->hwnd);
      Apply(t, t.timing.PointerAt(tool, now));
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
      Apply(t, t.timing.Pressed(now));
      break;
    case WM_MOUSELEAVE:
      Apply(t, t.timing.Left(now));
      break;
    default:
      return;
  }
  Schedule(t);
}

void Tick(Tooltip& t) {
  const DWORD now = GetTickCount();
  // Relayed messages stop when the pointer leaves the windows, so look where it is.
  if (t.timing.tool() != 0 && ToolUnderCursor(t) != t.timing.tool()) Apply(t, t.timing.Left(now));
  Apply(t, t.timing.Tick(now));
  Schedule(t);
}

void Paint(Tooltip& t, HDC dc) {
  RECT client{};
  GetClientRect(t.hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &client, GetSysColorBrush(COLOR_INFOTEXT));
  HGDIOBJ old = SelectObject(dc, FontOf(t));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  RECT text = client;
  InflateRect(&text, -(kPadding + 1), -(kPadding + 1));
  UINT format = DT_NOPREFIX | DT_EXPANDTABS;
  if (t.max_width > 0) format |= DT_WORDBREAK;
  DrawTextW(dc, t.shown_text.c_str(), static_cast<int>(t.shown_text.size()), &text, format);
  SelectObject(dc, old);
}

void DeleteTool(Tooltip& t, const TOOLINFOW* info) {
  Tool* tool = FindTool(t, info);
  if (!tool) return;
  if (tool->key == t.timing.tool()) Apply(t, t.timing.Left(GetTickCount()));
  Unsubclass(t, *tool);
  const TooltipTiming::Tool key = tool->key;
  t.tools.erase(
      std::remove_if(t.tools.begin(), t.tools.end(), [&](const Tool& x) { return x.key == key; }),
      t.tools.end());
  Schedule(t);
}

void UpdateText(Tooltip& t, const TOOLINFOW* info) {
  Tool* tool = FindTool(t, info);
  if (!tool) return;
  SetToolText(*tool, info->lpszText);
  if (tool->key != t.timing.tool() || !t.timing.shown()) return;
  // The tip on show follows its tool's text; an empty text hides it.
  Apply(t, TooltipTiming::Action::kShow);
}

void SetDelay(Tooltip& t, WPARAM which, LPARAM value) {
  TooltipTiming::Delays d = t.timing.delays();
  const int ms = static_cast<short>(LOWORD(value));
  const TooltipTiming::Delays defaults;
  auto pick = [&](std::uint32_t fallback) {
    return ms < 0 ? fallback : static_cast<std::uint32_t>(ms);
  };
  switch (which) {
    case TTDT_INITIAL:
      d.initial = pick(defaults.initial);
      break;
    case TTDT_RESHOW:
      d.reshow = pick(defaults.reshow);
      break;
    case TTDT_AUTOPOP:
      d.autopop = pick(defaults.autopop);
      break;
    case TTDT_AUTOMATIC:
      d.initial = pick(defaults.initial);
      d.autopop = ms < 0 ? defaults.autopop : d.initial * 10;
      d.reshow = ms < 0 ? defaults.reshow : d.initial / 5;
      break;
    default:
      return;
  }
  t.timing.set_delays(d);
}

LRESULT GetDelay(const Tooltip& t, WPARAM which) {
  const TooltipTiming::Delays& d = t.timing.delays();
  switch (which) {
    case TTDT_RESHOW:
      return d.reshow;
    case TTDT_AUTOPOP:
      return d.autopop;
    case TTDT_INITIAL:
    case TTDT_AUTOMATIC:
      return d.initial;
    default:
      return 0;
  }
}

}  // namespace

LRESULT CALLBACK TooltipWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto state = std::make_unique<Tooltip>();
    state->hwnd = hwnd;
    AttachTooltip(hwnd, state.release());
    // Whatever style it is created with, a tooltip is a topmost popup.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    SetWindowLongW(hwnd, GWL_STYLE,
                   static_cast<LONG>((style & ~(WS_CHILD | WS_CAPTION | WS_VISIBLE)) | WS_POPUP));
    const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    SetWindowLongW(hwnd, GWL_EXSTYLE,
                   static_cast<LONG>(ex_style | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  Tooltip* t = TooltipOf(hwnd);
  if (!t) return DefWindowProcW(hwnd, message, wparam, lparam);
  const auto* info = reinterpret_cast<const TOOLINFOW*>(lparam);
  switch (message) {
    case WM_NCDESTROY:
      KillTimer(hwnd, kTimer);
      StopWatchingLeave(*t);
      UnsubclassAll(*t);
      delete DetachTooltip(hwnd);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case TTM_ADDTOOLW:
      return AddTool(*t, info);
    case TTM_DELTOOLW:
      DeleteTool(*t, info);
      return 0;
    case TTM_UPDATETIPTEXTW:
      UpdateText(*t, info);
      return 0;
    case TTM_ACTIVATE:
      t->active = wparam != 0;
      if (!t->active) {
        Apply(*t, t->timing.Cancel());
        Schedule(*t);
      }
      return 0;
    case TTM_RELAYEVENT:
      Relay(*t, reinterpret_cast<const MSG*>(lparam));
      return 0;
    case TTM_POP:
      Apply(*t, t->timing.Cancel());
      Schedule(*t);
      return 0;
    case TTM_SETDELAYTIME:
      SetDelay(*t, wparam, lparam);
      return 0;
    case TTM_GETDELAYTIME:
      return GetDelay(*t, wparam);
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(t->tools.size());
    case TTM_GETTEXTW:
      return GetText(*t, wparam, reinterpret_cast<TOOLINFOW*>(lparam));
    case TTM_NEWTOOLRECTW:
      if (Tool* tool = FindTool(*t, info)) tool->rect = info->rect;
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      const int old = t->max_width;
      t->max_width = static_cast<int>(lparam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return t->max_width;
    case WM_TIMER:
      if (wparam == kTimer) Tick(*t);
      return 0;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t->font);
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(hwnd, &ps)) {
        Paint(*t, dc);
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // The pointer came onto the tip itself: it goes, as it would on leaving the tool.
      Apply(*t, t->timing.Pressed(GetTickCount()));
      Schedule(*t);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace platform::controls
