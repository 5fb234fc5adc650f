// The glyph file cache: glyphs a start-up rendered from outlines come back in a later run
// exactly as FreeType drew them; a damaged line, another rasteriser's file or a glyph
// recorded once start-up is over is never served; the file is private.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gdi/font_library.h"
#include "gdi/glyph_file_cache.h"
#include "font_test_support.h"
#include "gdi_test_support.h"

namespace {

using font_test::ExpectSameGlyph;
using font_test::Log;
using font_test::ReadAll;
using platform::gdi::FontLibrary;
using platform::gdi::Glyph;
using platform::gdi::GlyphFileCache;
using platform::gdi::RealizedFont;

// Drawn in the bold Song title (a synthesised bold, hinted from outlines) and a Latin face.
const std::u32string_view kTitle = U"密码检查Ag";

class GlyphFile : public ::testing::Test {
 protected:
  gdi_test::TempDir home_;
  std::string faces_ = home_.File("cache/checkpass/font-faces");
  std::string file_ = GlyphFileCache::FileBeside(faces_);
  void Write(const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path());
    std::ofstream(file_, std::ios::trunc) << text;
  }
  const LOGFONTW kLogs[2] = {Log(u"宋体", -16, FW_BOLD), Log(u"Tahoma", -12, FW_BOLD)};
};

TEST_F(GlyphFile, ALaterLibraryGetsTheGlyphsAsRendered) {
  {
    FontLibrary first(faces_);
    for (const LOGFONTW& log : kLogs)
      for (char32_t c : kTitle) first.Realize(log)->GlyphFor(c);
    first.glyph_file_cache().Flush();
  }
  ASSERT_NE(ReadAll(file_).find('\n'), std::string::npos);
  FontLibrary later(faces_);
  FontLibrary fresh("");
  for (const LOGFONTW& log : kLogs)
    for (char32_t c : kTitle) {
      SCOPED_TRACE(static_cast<int>(c));
      ExpectSameGlyph(later.Realize(log)->GlyphFor(c), fresh.Realize(log)->GlyphFor(c));
    }
}

// The cache is asked before FreeType: a picture changed in the file is what a later library
// draws (which is why each line's key holds everything the picture depends on).
TEST_F(GlyphFile, ItsGlyphsAreServedBeforeRendering) {
  {
    FontLibrary first(faces_);
    first.Realize(kLogs[0])->GlyphFor(U'密');
  }
  std::string text = ReadAll(file_);
  const std::size_t line = text.find('\n') + 1;
  const std::size_t coverage = text.rfind('\t');
  ASSERT_GT(coverage, line);
  for (std::size_t i = coverage + 1; i + 1 < text.size(); ++i) text[i] = 'f';
  Write(text);
  FontLibrary later(faces_);
  const Glyph& glyph = later.Realize(kLogs[0])->GlyphFor(U'密');
  ASSERT_FALSE(glyph.coverage.empty());
  EXPECT_EQ(glyph.coverage, std::vector<unsigned char>(glyph.coverage.size(), 255));
}

TEST_F(GlyphFile, DamagedLinesAndOtherRasterisersAreNotServed) {
  const std::string header = "checkpass font glyphs 1\tfreetype 1\n";
  const std::string good = "good\t2\t1\t0\t5\t3\t80ff\n";
  struct Case {
    const char* what;
    std::string line;
  };
  const Case cases[] = {
      {"coverage too short", "key\t2\t1\t0\t5\t3\t80f\n"},
      {"coverage too long", "key\t2\t1\t0\t5\t3\t80ff00\n"},
      {"not hex", "key\t2\t1\t0\t5\t3\t80fg\n"},
      {"upper-case hex", "key\t2\t1\t0\t5\t3\t80FF\n"},
      {"a negative width", "key\t-2\t-1\t0\t5\t3\t80ff\n"},
      {"a huge picture", "key\t100000\t100000\t0\t5\t3\t\n"},
      {"a field missing", "key\t2\t1\t0\t5\t80ff\n"},
      {"a field not a number", "key\t2\t1x\t0\t5\t3\t80ff\n"},
      {"no fields", "key\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = header;
    text += c.line;
    text += good;
    Write(text);
    GlyphFileCache cache(file_, "freetype 1");
    EXPECT_EQ(cache.Find("key"), nullptr);
    const Glyph* kept = cache.Find("good");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->coverage, (std::vector<unsigned char>{0x80, 0xff}));
    EXPECT_EQ(kept->top, 5);
    EXPECT_EQ(kept->advance, 3);
  }
  Write(header + good);
  EXPECT_EQ(GlyphFileCache(file_, "freetype 2").Find("good"), nullptr);
  EXPECT_NE(GlyphFileCache(file_, "freetype 1").Find("good"), nullptr);
}

// Nothing drawn once start-up is over (typed text, among others) reaches the file.
TEST_F(GlyphFile, NothingIsRecordedOnceStartUpIsOver) {
  Glyph glyph;
  glyph.width = 1;
  glyph.height = 1;
  glyph.coverage = {7};
  {
    GlyphFileCache cache(file_, "r");
    cache.Record("before", glyph);
    cache.Finish();
    cache.Record("after", glyph);
    cache.Flush();
    cache.Finish();
  }
  GlyphFileCache later(file_, "r");
  EXPECT_NE(later.Find("before"), nullptr);
  EXPECT_EQ(later.Find("after"), nullptr);
  EXPECT_EQ(ReadAll(file_).find("after"), std::string::npos);
}

TEST_F(GlyphFile, AWaitWithNothingNewWritesNothing) {
  GlyphFileCache cache(file_, "r");
  cache.Flush();
  EXPECT_NE(::access(file_.c_str(), F_OK), 0);
}

TEST_F(GlyphFile, TheFileIsPrivate) {
  {
    FontLibrary first(faces_);
    first.Realize(kLogs[0])->GlyphFor(U'密');
  }
  struct stat info;
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
