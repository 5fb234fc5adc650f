// What the font cache tests share: a font description, glyph comparison and a file's text.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <win32/windows.h>

#include "gdi/font_library.h"

namespace font_test {

// An antialiased font of `face` at `height` (negative: the character height) and `weight`.
inline LOGFONTW Log(const char16_t* face, LONG height, LONG weight = FW_NORMAL) {
  LOGFONTW log{};
  log.lfHeight = height;
  log.lfWeight = weight;
  log.lfQuality = ANTIALIASED_QUALITY;
  std::char_traits<char16_t>::copy(log.lfFaceName, face,
                                   std::char_traits<char16_t>::length(face) + 1);
  return log;
}

inline void ExpectSameGlyph(const platform::gdi::Glyph& a, const platform::gdi::Glyph& b) {
  EXPECT_EQ(a.advance, b.advance);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.coverage, b.coverage);
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace font_test
