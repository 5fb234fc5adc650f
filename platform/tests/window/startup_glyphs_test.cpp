// The start-up glyph file: what a window draws before the first key or button press is kept;
// what it draws afterwards (a password shown in clear, among others) never is.
#include <fstream>
#include <sstream>

#include "gdi/font_face_cache.h"
#include "gdi/glyph_file_cache.h"
#include "window_test_support.h"

namespace window_tests {
namespace {

namespace headless = platform::headless;
using platform::gdi::FontFaceCache;
using platform::gdi::GlyphFileCache;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StartupGlyphs : public WindowTest {
 protected:
  // Draws `text` in a bold face (drawn from outlines) on the window, then waits as the
  // message loop does once its drawing is done.
  void Draw(HWND window, const char16_t* text) {
    HDC dc = GetDC(window);
    HFONT font = CreateFontW(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                             ANTIALIASED_QUALITY, 0, u"Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    RECT box{0, 0, 200, 40};
    DrawTextW(dc, text, -1, &box, DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(window, dc);
    platform::gdi::FlushStartupGlyphs();
  }
  std::string file_ = GlyphFileCache::FileBeside(FontFaceCache::DefaultFile());
};

TEST_F(StartupGlyphs, WhatIsDrawnAfterTheFirstInputIsNeverRecorded) {
  HWND top = MakeTopLevel(100, 100, 200, 200, WS_POPUP | WS_VISIBLE);
  Pump();
  Draw(top, u"Title");
  const std::string before = ReadAll(file_);
  EXPECT_NE(before.find('\n'), std::string::npos);
  headless::KeyPress('Z', u'Z');
  Pump();
  Draw(top, u"Zq%~Jx");
  EXPECT_EQ(ReadAll(file_), before);
}

}  // namespace
}  // namespace window_tests
