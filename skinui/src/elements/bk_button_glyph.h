// The glyph of a check or radio box: the system theme when its library is already loaded
// in the process, else the classic frame control.
#pragma once

#include <win32/windows.h>

class BkButtonGlyph {
 public:
  BkButtonGlyph() = default;
  BkButtonGlyph(const BkButtonGlyph&) = delete;
  BkButtonGlyph& operator=(const BkButtonGlyph&) = delete;
  ~BkButtonGlyph();

  // Draws theme part `part` (check box 3, radio button 2) or the frame control of kind
  // `frame_kind` (DFCS_BUTTONCHECK, DFCS_BUTTONRADIO) for the element state bits.
  void Draw(HDC dc, RECT rect, int part, UINT frame_kind, DWORD element_state, BOOL disabled);
  BOOL IsThemed() const { return theme_ != nullptr; }

  // The theme state number (CBS_ values) for the state bits.
  static int ThemeState(DWORD element_state, BOOL disabled);
  // The DrawFrameControl state flags for the state bits.
  static UINT FrameState(UINT frame_kind, DWORD element_state, BOOL disabled);

 private:
  HANDLE theme_ = nullptr;
};
