// The tooltip control's tools: adding them, finding the one under the pointer, their texts,
// and relaying a tool window's mouse messages for TTF_SUBCLASS.
#include "controls/tooltip_tools.h"

#include <algorithm>
#include <cstring>

namespace platform::controls {
namespace {

constexpr WCHAR kStateProperty[] = u"platform.tooltip.state";

// The smallest TOOLINFOW a caller may give, and the size from which lParam is read: those
// of a 32-bit build, which callers that write the size as a number use.
constexpr UINT kSmallestToolInfo = 40;
constexpr UINT kToolInfoWithParam = 44;

// The window whose mouse messages tell about a tool.
HWND ToolWindow(const Tool& tool) {
  return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
}

// TTF_SUBCLASS: the tooltip relays the tool window's mouse messages itself.
LRESULT CALLBACK RelaySubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR tooltip) {
  if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) {
    MSG msg{hwnd, message, wparam, lparam, static_cast<DWORD>(GetMessageTime()), {}};
    SendMessageW(reinterpret_cast<HWND>(tooltip), TTM_RELAYEVENT, 0,
                 reinterpret_cast<LPARAM>(&msg));
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// Hands the watched window's WM_MOUSELEAVE to the tooltip before the window sees it.
LRESULT CALLBACK LeaveSubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR tooltip) {
  if (message == WM_MOUSELEAVE) {
    MSG msg{hwnd, message, wparam, lparam, static_cast<DWORD>(GetMessageTime()), {}};
    SendMessageW(reinterpret_cast<HWND>(tooltip), TTM_RELAYEVENT, 0,
                 reinterpret_cast<LPARAM>(&msg));
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace

void WatchLeave(Tooltip& t, HWND window) {
  if (t.leave_watch != window) {
    StopWatchingLeave(t);
    if (!SetWindowSubclass(window, LeaveSubclass, reinterpret_cast<UINT_PTR>(t.hwnd),
                           reinterpret_cast<DWORD_PTR>(t.hwnd)))
      return;
    t.leave_watch = window;
  }
  // Tracking ends with each report, so it is asked for again while the pointer moves.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
  TrackMouseEvent(&track);
}

void StopWatchingLeave(Tooltip& t) {
  if (t.leave_watch && IsWindow(t.leave_watch))
    RemoveWindowSubclass(t.leave_watch, LeaveSubclass, reinterpret_cast<UINT_PTR>(t.hwnd));
  t.leave_watch = nullptr;
}

Tooltip* TooltipOf(HWND hwnd) {
  return static_cast<Tooltip*>(GetPropW(hwnd, kStateProperty));
}

void AttachTooltip(HWND hwnd, Tooltip* tooltip) {
  SetPropW(hwnd, kStateProperty, tooltip);
}

Tooltip* DetachTooltip(HWND hwnd) {
  return static_cast<Tooltip*>(RemovePropW(hwnd, kStateProperty));
}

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
  tool.text =
      (!tool.callback && text && !IS_INTRESOURCE(text)) ? std::u16string(text) : std::u16string();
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

void Unsubclass(const Tooltip& t, const Tool& gone) {
  if (!(gone.flags & TTF_SUBCLASS)) return;
  const HWND target = ToolWindow(gone);
  for (const Tool& other : t.tools)
    if (other.key != gone.key && (other.flags & TTF_SUBCLASS) && ToolWindow(other) == target)
      return;
  if (IsWindow(target))
    RemoveWindowSubclass(target, RelaySubclass, reinterpret_cast<UINT_PTR>(t.hwnd));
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

void UnsubclassAll(const Tooltip& t) {
  for (const Tool& tool : t.tools)
    if ((tool.flags & TTF_SUBCLASS) && IsWindow(ToolWindow(tool)))
      RemoveWindowSubclass(ToolWindow(tool), RelaySubclass, reinterpret_cast<UINT_PTR>(t.hwnd));
}

LRESULT GetText(Tooltip& t, WPARAM size, TOOLINFOW* info) {
  Tool* tool = FindTool(t, info);
  if (!tool || !info->lpszText || size == 0) return 0;
  const size_t n = std::min<size_t>(tool->text.size(), size - 1);
  std::memcpy(info->lpszText, tool->text.data(), n * sizeof(WCHAR));
  info->lpszText[n] = 0;
  return static_cast<LRESULT>(n);
}

}  // namespace platform::controls
