// The face cache: a later library realizes a known font without fontconfig, to the same
// face, metrics and glyphs; fallbacks still come from fontconfig; a cache whose stamps no
// longer hold, or that is damaged, is not trusted.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gdi/font_library.h"
#include "font_test_support.h"
#include "gdi_test_support.h"

namespace {

using font_test::ExpectSameGlyph;
using font_test::Log;
using font_test::ReadAll;
using platform::gdi::FontLibrary;
using platform::gdi::Glyph;
using platform::gdi::RealizedFont;

class FaceCache : public ::testing::Test {
 protected:
  // A first library fills the cache through fontconfig.
  void SetUp() override {
    FontLibrary first(file_);
    for (const LOGFONTW& log : kLogs) ASSERT_NE(first.Realize(log), nullptr);
    EXPECT_TRUE(first.fontconfig_loaded());
  }

  const LOGFONTW kLogs[3] = {Log(u"Tahoma", -12), Log(u"Tahoma", -12, FW_BOLD), Log(u"宋体", -12)};
  gdi_test::TempDir home_;
  std::string file_ = home_.File("cache/checkpass/font-faces");
};

TEST_F(FaceCache, KnownFontsOpenWithoutFontconfigToTheSameFaceAndGlyphs) {
  FontLibrary direct(file_);
  FontLibrary fresh("");
  for (const LOGFONTW& log : kLogs) {
    std::shared_ptr<RealizedFont> cached = direct.Realize(log);
    std::shared_ptr<RealizedFont> sorted = fresh.Realize(log);
    ASSERT_NE(cached, nullptr);
    ASSERT_NE(sorted, nullptr);
    EXPECT_EQ(cached->face_name, sorted->face_name);
    EXPECT_EQ(cached->chain[0].path, sorted->chain[0].path);
    EXPECT_EQ(cached->ascent, sorted->ascent);
    EXPECT_EQ(cached->descent, sorted->descent);
    EXPECT_EQ(cached->ave_char_width, sorted->ave_char_width);
    EXPECT_EQ(cached->chain[0].synth_bold, sorted->chain[0].synth_bold);
    for (char32_t c : std::u32string_view(U"Aa1*"))
      ExpectSameGlyph(cached->GlyphFor(c), sorted->GlyphFor(c));
  }
  ExpectSameGlyph(direct.Realize(kLogs[2])->GlyphFor(U'中'),
                  fresh.Realize(kLogs[2])->GlyphFor(U'中'));
  // A different height of a known face is known too.
  ASSERT_NE(direct.Realize(Log(u"Tahoma", -20)), nullptr);
  EXPECT_FALSE(direct.fontconfig_loaded());
}

TEST_F(FaceCache, ACharacterTheFaceLacksBringsFontconfigsFallbacks) {
  FontLibrary direct(file_);
  FontLibrary fresh("");
  std::shared_ptr<RealizedFont> cached = direct.Realize(kLogs[0]);
  std::shared_ptr<RealizedFont> sorted = fresh.Realize(kLogs[0]);
  ASSERT_NE(cached, nullptr);
  cached->GlyphFor(U'x');
  EXPECT_FALSE(direct.fontconfig_loaded());
  // DejaVu Sans has no CJK ideographs: they come from a fallback face.
  ExpectSameGlyph(cached->GlyphFor(U'中'), sorted->GlyphFor(U'中'));
  EXPECT_TRUE(direct.fontconfig_loaded());
  EXPECT_EQ(cached->chain.size(), sorted->chain.size());
}

// Each damage or stale stamp sends the library back to fontconfig, with the same result.
TEST_F(FaceCache, AFileWhoseStampsNoLongerHoldIsNotTrusted) {
  const std::string good = ReadAll(file_);
  ASSERT_NE(good.find("\nfolder\t"), std::string::npos);
  struct Case {
    const char* what;
    std::string text;
  };
  std::string stale_folder = good;
  stale_folder.insert(stale_folder.find("\nfolder\t") + 8, "9");
  std::string moved_faces = good;
  std::size_t path = moved_faces.find("\nface\t");
  while ((path = moved_faces.find("\t/usr/share/fonts/", path)) != std::string::npos)
    moved_faces.replace(path, 18, "\t/nonexistent/fon/");
  std::string other_config = good;
  other_config.replace(other_config.find("config\t") + 7, 4, "zzzz");
  const Case cases[] = {
      {"a font folder changed", stale_folder},
      {"the faces' files are gone", moved_faces},
      {"fontconfig's configuration changed", other_config},
      {"another format", "checkpass font faces 0\n" + good.substr(good.find('\n') + 1)},
      {"cut short", good.substr(0, good.size() / 2)},
      {"not a cache", std::string(300, '\t') + "\n\n\x01\xff"},
      {"empty", ""},
  };
  FontLibrary fresh("");
  std::shared_ptr<RealizedFont> expected = fresh.Realize(kLogs[2]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file_, std::ios::trunc) << c.text;
    {
      FontLibrary library(file_);
      std::shared_ptr<RealizedFont> font = library.Realize(kLogs[2]);
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->chain[0].path, expected->chain[0].path);
      ExpectSameGlyph(font->GlyphFor(U'中'), expected->GlyphFor(U'中'));
      EXPECT_TRUE(library.fontconfig_loaded());
    }
    // The library that had to ask fontconfig wrote a cache that holds again.
    FontLibrary again(file_);
    ASSERT_NE(again.Realize(kLogs[2]), nullptr);
    EXPECT_FALSE(again.fontconfig_loaded());
  }
}

TEST_F(FaceCache, TheEnvironmentFontconfigReadsIsPartOfTheStamp) {
  setenv("FC_LANG", "ja", 1);
  FontLibrary library(file_);
  ASSERT_NE(library.Realize(kLogs[0]), nullptr);
  EXPECT_TRUE(library.fontconfig_loaded());
  unsetenv("FC_LANG");
}

TEST_F(FaceCache, TheCacheIsPrivate) {
  struct stat info;
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(home_.File("cache/checkpass").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
