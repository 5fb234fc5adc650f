// Fonts by 16-bit key, derived from one base font.
#pragma once

#include <win32/windows.h>

class BkFontPool {
 public:
  // The font for the key, created on first use; NULL when it cannot be created.
  static HFONT GetFont(WORD key);
  // Base face "宋体" at height -12; replaces the key-0 font, keeps the others.
  static void ResetDefaultFont();
};
