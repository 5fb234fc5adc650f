/*
 * Runs the skin framework without a desktop window: it prepares the process, loads the program's
 * tables, and drives a view by painting into memory and by calling its mouse handlers directly.
 * StartSkinSession has to come before any view is used. The paintings share canvases that live as
 * long as the process.
 */
#include "fuzz/support/skin_session.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_string.h>
#include <skinui/bk_style.h>

#include "fuzz/support/fuzz_input.h"
#include "platform/headless.h"
#include "tests/support/memory_canvas.h"
#include "tests/support/test_environment.h"

namespace fuzzing {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr std::uint32_t kUntouched = 0x12345678;

void FillCanvas(testsupport::MemoryCanvas& canvas, std::uint32_t value) {
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) canvas.Pixel(x, y) = value;
  }
}

}  // namespace

void StartSkinSession() {
  // The isolation and the choice of backend come before the tables, so that loading them already
  // runs in that setting.
  testsupport::IsolateTestEnvironment();
  setenv("CHECKPASS_BACKEND", "headless", 1);
  platform::headless::Use();
  LoadProgramTables();
}

void LoadProgramTables() {
  BkFontPool::ResetDefaultFont();
  BkSkinPool::Load();
  BkStylePool::Load();
  BkString::Load();
}

void FuzzView::MoveTo(POINT point) {
  OnViewMouseMove(0, point);
  OnViewSetCursor();
}

void FuzzView::ClickAt(POINT point) {
  // The pointer arrives first, so the view handles the press with its hover state already at this
  // point.
  MoveTo(point);
  OnViewLButtonDown(MK_LBUTTON, point);
  OnViewLButtonUp(0, point);
}

void PaintEverywhere(CBkViewImpl& view, const char* target) {
  // Static, so each call reuses the same two canvases, and pixels of an earlier paint remain until
  // they are overwritten.
  static testsupport::MemoryCanvas canvas(kWidth, kHeight);
  static testsupport::MemoryCanvas tiny(3, 2);
  const RECT whole{0, 0, kWidth, kHeight};
  view.RenderInto(canvas.dc(), whole);

  // Clipped: the pixels outside the region stay as they were.
  const RECT clip{37, 23, 181, 97};
  // Covers the whole paint above with one known value, so that any pixel the clipped paint touches
  // outside the region shows.
  FillCanvas(canvas, kUntouched);
  HRGN region = CreateRectRgnIndirect(&clip);
  view.RenderInto(canvas.dc(), whole, region);
  DeleteObject(region);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The right and bottom edges are exclusive, as in GDI regions: columns 37 to 180 and rows 23
      // to 96 may change.
      if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) continue;
      Expect(canvas.Pixel(x, y) == kUntouched, target, "a clipped paint drew outside its region");
    }
  }

  view.RenderInto(tiny.dc(), RECT{0, 0, 3, 2});
  // Back to the window's size, as a restored window is placed again.
  view.RenderInto(canvas.dc(), whole);
}

void ClickAcross(FuzzView& view) {
  // Gives 9 rows (4 to 196) of 8 points (6 to 286), 72 clicks in all.
  for (int y = 4; y < kHeight; y += 24) {
    for (int x = 6; x < kWidth; x += 40) view.ClickAt(POINT{x, y});
  }
  view.Leave();
}

std::string Terminated(std::string_view text) {
  // Without a NUL, find gives npos and substr keeps the whole text.
  return std::string(text.substr(0, text.find('\0')));
}

}  // namespace fuzzing
