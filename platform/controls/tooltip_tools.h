// The tooltip control's state and its tools. Internal to the platform layer.
#pragma once

#include <string>
#include <vector>

#include <win32/commctrl.h>
#include <win32/windows.h>

#include "controls/tooltip_timing.h"

namespace platform::controls {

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
  HWND leave_watch = nullptr;  // the window whose WM_MOUSELEAVE the tooltip hears
};

Tooltip* TooltipOf(HWND hwnd);
void AttachTooltip(HWND hwnd, Tooltip* tooltip);
Tooltip* DetachTooltip(HWND hwnd);

// A TOOLINFOW of a size the control accepts.
bool ValidInfo(const TOOLINFOW* info);
Tool* FindTool(Tooltip& t, const TOOLINFOW* info);
Tool* ToolByKey(Tooltip& t, TooltipTiming::Tool key);
void SetToolText(Tool& tool, LPCWSTR text);
// The tool under a client point of a window, as a relayed message gives it; 0 for none.
TooltipTiming::Tool ToolAt(Tooltip& t, HWND hwnd, POINT client);
TooltipTiming::Tool ToolUnderCursor(Tooltip& t);
// The tool's text, asked for with TTN_GETDISPINFOW when it is a callback.
std::u16string TextOf(Tooltip& t, Tool& tool);
// What the tip shows of a text, by the control's TTS_NOPREFIX style.
std::u16string Shown(HWND tooltip, std::u16string text);
LRESULT AddTool(Tooltip& t, const TOOLINFOW* info);
// Takes back what adding the tool did to its window (TTF_SUBCLASS).
void Unsubclass(const Tooltip& t, const Tool& gone);
void UnsubclassAll(const Tooltip& t);
LRESULT GetText(Tooltip& t, WPARAM size, TOOLINFOW* info);
// While the pointer is over a tool of `window`, the tooltip hears the pointer leave it (a
// WM_MOUSELEAVE, relayed to it) instead of looking for it on a timer; its hosts relay mouse
// messages only, whose flow stops when the pointer goes.
void WatchLeave(Tooltip& t, HWND window);
void StopWatchingLeave(Tooltip& t);

}  // namespace platform::controls
