// Text for surfaces that are shown at a device scale. While windows are shown at a factor
// other than 1, every run of text drawn on a surface is remembered with the pixels it left
// and those it covered, so that showing the surface at the factor can draw the run again
// with its glyphs rasterised at factor × the font's size instead of enlarging the 96-dpi
// rendering. A run counts only where the surface still holds exactly what it left there;
// BitBlt copies carry runs along with the pixels. At factor 1 nothing is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <win32/gdi.h>

#include "gdi/pix_region.h"

namespace platform::gdi {

class Canvas;
class Surface;
struct RealizedFont;

// The factor at which surfaces are shown (the x11 backend sets it once).
void SetTextScale(double factor);
double TextScale();

struct TextRun {
  LOGFONTW font{};
  std::u16string text;
  std::vector<int> pen_after;  // pen position after each unit, from `x`
  int x = 0;
  int baseline = 0;
  std::uint32_t pixel = 0;
  RECT box{};                         // the frame of the two pictures (surface coordinates)
  PixRegion area;                     // where the run drew: its clip inside `box`
  std::vector<std::uint32_t> before;  // the box's pixels before the run
  std::vector<std::uint32_t> after;   // and after it
  std::vector<int> ink;               // pixels of `area` that each unit's glyph changed
};

// The runs of one surface, oldest first.
class TextRuns {
 public:
  // Adds a run, dropping the runs it covers and those no longer shown.
  void Add(const Surface& surface, TextRun run);
  std::vector<TextRun>& runs() { return runs_; }

 private:
  std::vector<TextRun> runs_;
};

// The part of the run's area where `surface` still shows what the run left.
PixRegion IntactArea(const Surface& surface, const TextRun& run);

// What of the run the surface still shows: *intact as above, and in *text the run's text with
// every unit blanked whose glyph lost most of its ink (drawn over; a caret across a glyph
// leaves it). False when no glyph is left.
bool ShownPart(const Surface& surface, const TextRun& run, PixRegion* intact, std::u16string* text);

// Records one run drawn by DrawRun: constructed before the glyphs are drawn, stores the run
// when destroyed. Does nothing at factor 1, on monochrome targets and while runs are
// replayed.
class TextRunRecorder {
 public:
  TextRunRecorder(Canvas& canvas, RealizedFont& font, std::u16string_view text, int x, int baseline,
                  std::uint32_t pixel, const INT* dx, int tab_width);
  ~TextRunRecorder();
  TextRunRecorder(const TextRunRecorder&) = delete;
  TextRunRecorder& operator=(const TextRunRecorder&) = delete;

 private:
  Canvas* canvas_ = nullptr;  // null: not recording
  TextRun run_;
};

// While one exists, drawn text is not recorded (the runs being drawn again at the scale).
class TextReplay {
 public:
  TextReplay();
  ~TextReplay();
  TextReplay(const TextReplay&) = delete;
  TextReplay& operator=(const TextReplay&) = delete;
};

// After a SRCCOPY BitBlt: the source's runs inside the copied rectangle follow the pixels.
void CarryTextRuns(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y);

}  // namespace platform::gdi
