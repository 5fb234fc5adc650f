// The tooltip control ("tooltips_class32"): tools added with TTM_ADDTOOLW, mouse messages
// relayed with TTM_RELAYEVENT, and a topmost popup that shows the tool's text near the
// pointer after the hover delay and hides when the pointer leaves, a button goes down or
// the text becomes empty. Departures from Win32: a tool's text given as a string resource
// shows as empty, and tracking and balloon tips are not made.
#include "controls/tooltip_control.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <win32/commctrl.h>

#include "controls/tooltip_timing.h"

namespace platform::controls {
namespace {

constexpr WCHAR kStateProperty[] = u"platform.tooltip.state";
constexpr UINT_PTR kTimer = 1;
constexpr UINT kLeaveCheckMs = 100;
constexpr int kPadding = 3;
constexpr int kBelowPointer = 20;

struct Tool {
  TooltipTiming::Tool key = 0;
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  bool callback = false;
  std::u16string text;
  LPARAM lparam = 0;
};

struct Tooltip {
  HWND hwnd = nullptr;
  std::vector<Tool> tools;
  TooltipTiming::Tool next_key = 1;
  TooltipTiming timing;
  bool active = true;
  HFONT font = nullptr;
  std::u16string shown_text;
  int max_width = -1;
};

Tooltip* TooltipOf(HWND hwnd) { return static_cast<Tooltip*>(GetPropW(hwnd, kStateProperty)); }

// The smallest TOOLINFOW a caller may give, and the size from which lParam is read: those
// of a 32-bit build, which callers that write the size as a number use.
constexpr UINT kSmallestToolInfo = 40;
constexpr UINT kToolInfoWithParam = 44;

bool ValidInfo(const TOOLINFOW* info) {
  return info && info->cbSize >= kSmallestToolInfo && info->cbSize <= sizeof(TOOLINFOW);
}

Tool* FindTool(Tooltip& t, const TOOLINFOW* info) {
  if (!ValidInfo(info)) return nullptr;
  for (Tool& tool : t.tools)
    if (tool.hwnd == info->hwnd && tool.id == info->uId) return &tool;
  return nullptr;
}

Tool* ToolByKey(Tooltip& t, TooltipTiming::Tool key) {
  for (Tool& tool : t.tools)
    if (tool.key == key) return &tool;
  return nullptr;
}

void SetToolText(Tool& tool, LPCWSTR text) {
  tool.callback = text == LPSTR_TEXTCALLBACKW;
  tool.text = (!tool.callback && text && !IS_INTRESOURCE(text)) ? std::u16string(text) : std::u16string();
}

// The tool under a point of a window, as a relayed message gives it.
TooltipTiming::Tool ToolAt(Tooltip& t, HWND hwnd, POINT client) {
  for (const Tool& tool : t.tools) {
    if (tool.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(tool.id) == hwnd) return tool.key;
    } else if (tool.hwnd == hwnd && PtInRect(&tool.rect, client)) {
      return tool.key;
    }
  }
  return 0;
}

TooltipTiming::Tool ToolUnderCursor(Tooltip& t) {
  POINT screen{};
  GetCursorPos(&screen);
  HWND under = WindowFromPoint(screen);
  if (!under) return 0;
  POINT client = screen;
  ScreenToClient(under, &client);
  return ToolAt(t, under, client);
}

std::u16string TextOf(Tooltip& t, Tool& tool) {
  if (!tool.callback) return tool.text;
  NMTTDISPINFOW info{};
  info.hdr.hwndFrom = t.hwnd;
  info.hdr.idFrom = tool.id;
  info.hdr.code = TTN_GETDISPINFOW;
  info.lpszText = info.szText;
  info.uFlags = tool.flags;
  info.lParam = tool.lparam;
  HWND hwnd = t.hwnd;
  const TooltipTiming::Tool key = tool.key;
  SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
  Tool* still = TooltipOf(hwnd) == &t ? ToolByKey(t, key) : nullptr;
  info.szText[79] = 0;
  std::u16string text;
  if (info.lpszText && !IS_INTRESOURCE(info.lpszText) && info.lpszText != LPSTR_TEXTCALLBACKW)
    text = info.lpszText;
  if (still && (info.uFlags & TTF_DI_SETITEM)) {
    still->callback = false;
    still->text = text;
  }
  return text;
}

// Without TTS_NOPREFIX a tip ends at its first tab and loses its ampersands ("&&" shows one).
std::u16string Shown(HWND tooltip, std::u16string text) {
  if (GetWindowLongW(tooltip, GWL_STYLE) & TTS_NOPREFIX) return text;
  const size_t tab = text.find(u'\t');
  if (tab != std::u16string::npos) text.resize(tab);
  std::u16string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      shown.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == u'&') {
      shown.push_back(u'&');
      ++i;
    }
  }
  return shown;
}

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

// Keeps the timer running while something is due, and stops it otherwise.
void Schedule(Tooltip& t) {
  // While the pointer is over a tool its leaving is watched for too, since the relayed
  // messages stop when it goes.
  const int deadline = t.timing.NextDeadline(GetTickCount());
  if (deadline < 0 && t.timing.tool() == 0) {
    KillTimer(t.hwnd, kTimer);
    return;
  }
  const UINT wait = deadline < 0 ? kLeaveCheckMs
                                 : std::clamp<UINT>(static_cast<UINT>(deadline), USER_TIMER_MINIMUM, kLeaveCheckMs);
  SetTimer(t.hwnd, kTimer, wait, nullptr);
}

void Relay(Tooltip& t, const MSG* msg) {
  if (!msg || !t.active) return;
  const DWORD now = GetTickCount();
  switch (msg->message) {
    case WM_MOUSEMOVE: {
      const POINT client{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      Apply(t, t.timing.PointerAt(ToolAt(t, msg->hwnd, client), now));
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
    case WM_MOUSELEAVE: Apply(t, t.timing.Left(now)); break;
    default: return;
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

// The window whose mouse messages tell about a tool.
HWND ToolWindow(const Tool& tool) {
  return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
}

// TTF_SUBCLASS: the tooltip relays the tool window's mouse messages itself.
LRESULT CALLBACK RelaySubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR tooltip) {
  if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) {
    MSG msg{hwnd, message, wparam, lparam, static_cast<DWORD>(GetMessageTime()), {}};
    SendMessageW(reinterpret_cast<HWND>(tooltip), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

void Unsubclass(const Tooltip& t, const Tool& gone) {
  if (!(gone.flags & TTF_SUBCLASS)) return;
  const HWND target = ToolWindow(gone);
  for (const Tool& other : t.tools)
    if (other.key != gone.key && (other.flags & TTF_SUBCLASS) && ToolWindow(other) == target) return;
  if (IsWindow(target)) RemoveWindowSubclass(target, RelaySubclass, reinterpret_cast<UINT_PTR>(t.hwnd));
}

LRESULT AddTool(Tooltip& t, const TOOLINFOW* info) {
  if (!ValidInfo(info)) return FALSE;
  Tool tool;
  tool.key = t.next_key++;
  tool.flags = info->uFlags;
  tool.hwnd = info->hwnd;
  tool.id = info->uId;
  tool.rect = info->rect;
  if (info->cbSize >= kToolInfoWithParam) tool.lparam = info->lParam;
  SetToolText(tool, info->lpszText);
  if (tool.flags & TTF_SUBCLASS)
    SetWindowSubclass(ToolWindow(tool), RelaySubclass, reinterpret_cast<UINT_PTR>(t.hwnd),
                      reinterpret_cast<DWORD_PTR>(t.hwnd));
  t.tools.push_back(std::move(tool));
  return TRUE;
}

void DeleteTool(Tooltip& t, const TOOLINFOW* info) {
  Tool* tool = FindTool(t, info);
  if (!tool) return;
  if (tool->key == t.timing.tool()) Apply(t, t.timing.Left(GetTickCount()));
  Unsubclass(t, *tool);
  const TooltipTiming::Tool key = tool->key;
  t.tools.erase(std::remove_if(t.tools.begin(), t.tools.end(), [&](const Tool& x) { return x.key == key; }),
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
  auto pick = [&](std::uint32_t fallback) { return ms < 0 ? fallback : static_cast<std::uint32_t>(ms); };
  switch (which) {
    case TTDT_INITIAL: d.initial = pick(defaults.initial); break;
    case TTDT_RESHOW: d.reshow = pick(defaults.reshow); break;
    case TTDT_AUTOPOP: d.autopop = pick(defaults.autopop); break;
    case TTDT_AUTOMATIC:
      d.initial = pick(defaults.initial);
      d.autopop = ms < 0 ? defaults.autopop : d.initial * 10;
      d.reshow = ms < 0 ? defaults.reshow : d.initial / 5;
      break;
    default: return;
  }
  t.timing.set_delays(d);
}

LRESULT GetDelay(const Tooltip& t, WPARAM which) {
  const TooltipTiming::Delays& d = t.timing.delays();
  switch (which) {
    case TTDT_RESHOW: return d.reshow;
    case TTDT_AUTOPOP: return d.autopop;
    case TTDT_INITIAL:
    case TTDT_AUTOMATIC: return d.initial;
    default: return 0;
  }
}

LRESULT GetText(Tooltip& t, WPARAM size, TOOLINFOW* info) {
  Tool* tool = FindTool(t, info);
  if (!tool || !info->lpszText || size == 0) return 0;
  const size_t n = std::min<size_t>(tool->text.size(), size - 1);
  std::memcpy(info->lpszText, tool->text.data(), n * sizeof(WCHAR));
  info->lpszText[n] = 0;
  return static_cast<LRESULT>(n);
}

}  // namespace

LRESULT CALLBACK TooltipWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto state = std::make_unique<Tooltip>();
    state->hwnd = hwnd;
    SetPropW(hwnd, kStateProperty, state.release());
    // Whatever style it is created with, a tooltip is a topmost popup.
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    SetWindowLongW(hwnd, GWL_STYLE,
                   static_cast<LONG>((style & ~(WS_CHILD | WS_CAPTION | WS_VISIBLE)) | WS_POPUP));
    const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(ex_style | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  Tooltip* t = TooltipOf(hwnd);
  if (!t) return DefWindowProcW(hwnd, message, wparam, lparam);
  const auto* info = reinterpret_cast<const TOOLINFOW*>(lparam);
  switch (message) {
    case WM_NCDESTROY:
      KillTimer(hwnd, kTimer);
      for (const Tool& tool : t->tools)
        if ((tool.flags & TTF_SUBCLASS) && IsWindow(ToolWindow(tool)))
          RemoveWindowSubclass(ToolWindow(tool), RelaySubclass, reinterpret_cast<UINT_PTR>(hwnd));
      delete static_cast<Tooltip*>(RemovePropW(hwnd, kStateProperty));
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case TTM_ADDTOOLW: return AddTool(*t, info);
    case TTM_DELTOOLW: DeleteTool(*t, info); return 0;
    case TTM_UPDATETIPTEXTW: UpdateText(*t, info); return 0;
    case TTM_ACTIVATE:
      t->active = wparam != 0;
      if (!t->active) {
        Apply(*t, t->timing.Cancel());
        Schedule(*t);
      }
      return 0;
    case TTM_RELAYEVENT: Relay(*t, reinterpret_cast<const MSG*>(lparam)); return 0;
    case TTM_POP:
      Apply(*t, t->timing.Cancel());
      Schedule(*t);
      return 0;
    case TTM_SETDELAYTIME: SetDelay(*t, wparam, lparam); return 0;
    case TTM_GETDELAYTIME: return GetDelay(*t, wparam);
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(t->tools.size());
    case TTM_GETTEXTW: return GetText(*t, wparam, reinterpret_cast<TOOLINFOW*>(lparam));
    case TTM_NEWTOOLRECTW:
      if (Tool* tool = FindTool(*t, info)) tool->rect = info->rect;
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      const int old = t->max_width;
      t->max_width = static_cast<int>(lparam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return t->max_width;
    case WM_TIMER:
      if (wparam == kTimer) Tick(*t);
      return 0;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(hwnd, &ps)) {
        Paint(*t, dc);
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // The pointer came onto the tip itself: it goes, as it would on leaving the tool.
      Apply(*t, t->timing.Pressed(GetTickCount()));
      Schedule(*t);
      return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace platform::controls
