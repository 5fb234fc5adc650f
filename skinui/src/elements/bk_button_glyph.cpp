/*
 * Draws check and radio glyphs from element state bits, through the system theme if its functions
 * were found and a theme handle opens, else through DrawFrameControl. The function table is shared
 * by the process, while each glyph object owns its theme handle from the first successful open
 * until its destructor.
 */
#include "bk_button_glyph.h"

#include <skinui/bk_window.h>

namespace {

using OpenThemeDataFn = HANDLE(WINAPI*)(HWND, LPCWSTR);
using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
using CloseThemeDataFn = HRESULT(WINAPI*)(HANDLE);

struct ThemeFunctions {
  OpenThemeDataFn open = nullptr;
  DrawThemeBackgroundFn draw = nullptr;
  CloseThemeDataFn close = nullptr;
  bool Usable() const { return open != nullptr && draw != nullptr && close != nullptr; }
};

// Looked up once for the program, and only in a theme library that is already loaded.
const ThemeFunctions& Theme() {
  // The first call settles the result for good: if the library is not loaded by then, later calls
  // still get the empty table.
  static const ThemeFunctions functions = [] {
    ThemeFunctions found;
    HMODULE library = GetModuleHandleW(u"uxtheme.dll");
    if (library == nullptr) return found;
    found.open = reinterpret_cast<OpenThemeDataFn>(GetProcAddress(library, "OpenThemeData"));
    found.draw =
        reinterpret_cast<DrawThemeBackgroundFn>(GetProcAddress(library, "DrawThemeBackground"));
    found.close = reinterpret_cast<CloseThemeDataFn>(GetProcAddress(library, "CloseThemeData"));
    return found;
  }();
  return functions;
}

}  // namespace

BkButtonGlyph::~BkButtonGlyph() {
  if (theme_ != nullptr && Theme().Usable()) Theme().close(theme_);
}

// Disabled outranks pushed, and pushed outranks hover; checked then adds 4. A checked box that is
// both hovered and pushed gives 3 + 4 = 7.
int BkButtonGlyph::ThemeState(DWORD element_state, BOOL disabled) {
  int state = 1;
  if (disabled) {
    state = 4;
  } else if (element_state & ELEM_PUSHED) {
    state = 3;
  } else if (element_state & ELEM_HOVER) {
    state = 2;
  }
  return (element_state & ELEM_CHECKED) ? state + 4 : state;
}

// Here the states combine as flags, so hover and pushed can both be set, where ThemeState picks
// one.
UINT BkButtonGlyph::FrameState(UINT frame_kind, DWORD element_state, BOOL disabled) {
  UINT flags = DFCS_TRANSPARENT | frame_kind;
  if (disabled) flags |= DFCS_INACTIVE;
  if (element_state & ELEM_HOVER) flags |= DFCS_HOT;
  if (element_state & ELEM_PUSHED) flags |= DFCS_PUSHED;
  if (element_state & ELEM_CHECKED) flags |= DFCS_CHECKED;
  return flags;
}

void BkButtonGlyph::Draw(HDC dc, RECT rect, int part, UINT frame_kind, DWORD element_state,
                         BOOL disabled) {
  const ThemeFunctions& theme = Theme();
  // A failed open leaves the handle null, so this draw uses the classic frame and the next one
  // tries again.
  if (theme_ == nullptr && theme.Usable()) theme_ = theme.open(nullptr, u"BUTTON");
  if (theme_ != nullptr) {
    theme.draw(theme_, dc, part, ThemeState(element_state, disabled), &rect, nullptr);
  } else {
    DrawFrameControl(dc, &rect, DFC_BUTTON, FrameState(frame_kind, element_state, disabled));
  }
}
