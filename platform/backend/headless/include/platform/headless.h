// Test hooks of the headless backend: a virtual screen whose only input is what a test
// injects. Injected input takes the same path as a real display's (hit testing, capture,
// focus, double clicks): it is queued and turned into messages when a message loop of the
// window's thread runs (GetMessageW / PeekMessageW).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <win32/types.h>

namespace platform::headless {

// Makes the headless backend this process's backend; call before the first window. False
// when another backend is already in use.
bool Use();

// Screen size and work area of the virtual screen (defaults 1280 x 800, work area
// 0,0,1280,760 above a 40-pixel panel). Takes effect for windows and metrics read after it.
void SetScreen(int width, int height, RECT work_area);

// Pointer input at screen positions; button 0 is left, 1 right, 2 middle.
void MouseMove(int x, int y);
void MouseDown(int x, int y, int button = 0);
void MouseUp(int x, int y, int button = 0);
void Click(int x, int y, int button = 0);
void Wheel(int x, int y, int delta);
// A key press or release with its virtual key; `character` is what the key types: 0 for
// nothing, kUsualCharacter for the key's own (letters in lower case, digits, Enter '\r',
// Tab, Backspace, Escape, Space).
constexpr char16_t kUsualCharacter = 0xFFFF;
void KeyDown(UINT virtual_key, char16_t character = kUsualCharacter);
void KeyUp(UINT virtual_key);
void KeyPress(UINT virtual_key, char16_t character = kUsualCharacter);
// The desktop asks a top-level window to close (as a window manager's close button).
void RequestClose(HWND top_level);

// Moves the input clock forward: later injected input is stamped that much later, so that
// a test can make two clicks too slow for a double click.
void AdvanceInputClock(DWORD milliseconds);
// Moves the process's clock forward (GetTickCount, timers, message times): timers due
// within that time fire at the loop's next pass, once each, as after a long busy spell.
void AdvanceClock(DWORD milliseconds);

// What the desktop shows of a top-level window: its presented pixels (B, G, R, A bytes per
// pixel, rows top to bottom). False for a window the backend does not know.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool ReadPixels(HWND top_level, Picture* picture);
// Writes the presented pixels as an RGB PNG file.
bool WritePng(HWND top_level, const std::string& path);
// Bounding box of everything presented since the last call (window coordinates); empty when
// nothing was presented.
RECT TakePresentedBounds(HWND top_level);
// How many times the window's pixels were handed to the desktop so far. Unlike reading
// them, counting presents nothing that waits for the end of the loop's pass.
int PresentCount(HWND top_level);

// Desktop state of a top-level window as the backend last heard it.
struct DesktopState {
  bool known = false;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool has_shape = false;
  bool moving = false;  // an interactive move was handed over
  RECT rect{};
  std::u16string title;
};
DesktopState StateOf(HWND top_level);
int CurrentCursorId();  // the system cursor id last shown

// Windows of other processes the backend pretends to know, for FindWindowW, IsIconic and
// IsWindowVisible; ShowWindow on one changes its state.
enum class ForeignShown { kNormal, kMinimized, kHidden };
void AddForeignWindow(std::uint64_t id, const std::u16string& title,
                      const std::u16string& class_name, ForeignShown shown = ForeignShown::kNormal);
// Forgets them all.
void ClearForeignWindows();
int ForeignShowCommand(std::uint64_t id);  // last ShowWindow command sent to it, -1 none
bool ForeignActivated(std::uint64_t id);

// How many times the desktop was asked for its alert sound (MessageBeep).
int BeepCount();

}  // namespace platform::headless
