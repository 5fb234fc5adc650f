// Fonts, text output and DrawTextW measuring. Checks compare measurements with each other
// rather than with font-exact pixels.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gdi/font_library.h"
#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;

// Measures and draws text through the Win32 font and text calls, using a fixture that makes one
// 12-pixel Tahoma font for each test and hands out canvases with it selected. Layout tests compare
// DrawTextW's measured rectangles with plain text extents and font metrics, while drawing tests
// look at where ink lands or compare two canvases pixel by pixel. Tests of 宋体 create fonts of
// their own and turn painted glyphs into rows of '#' and '.' to compare shapes and count strokes.
// A font has to leave the device context before it is deleted, so font_ or a stock font is
// selected in its place first.
const COLORREF kPaper = RGB(255, 255, 255);

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                        ANTIALIASED_QUALITY, 0, u"Tahoma");
    // A fatal failure here makes GoogleTest skip the test body, so tests can use font_ without
    // checking it.
    ASSERT_NE(font_, nullptr);
  }
  // Canvases are locals of the test body and are destroyed before this runs, so font_ is deleted
  // last.
  void TearDown() override { DeleteObject(font_); }

  // A canvas with the font selected, black text on white, transparent background.
  std::unique_ptr<Canvas> Paper(int width, int height) {
    auto canvas = std::make_unique<Canvas>(width, height, kPaper);
    // The previous font is not kept, so a test that swaps in another font puts font_ or a stock
    // font back itself.
    SelectObject(canvas->dc(), font_);
    SetBkMode(canvas->dc(), TRANSPARENT);
    SetTextColor(canvas->dc(), RGB(0, 0, 0));
    return canvas;
  }
  SIZE Extent(HDC dc, std::u16string_view text) {
    SIZE size{};
    // The length is passed explicitly because a string_view need not end in a terminator.
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
  }
  RECT Calc(HDC dc, std::u16string_view text, RECT r, UINT format, int* height = nullptr) {
    // DT_CALCRECT makes DrawTextW write the measured bounds into `r` instead of drawing. `r` is a
    // copy, so the caller's rectangle stays as it was and the result comes back by value.
    int h = DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    if (height) *height = h;
    return r;
  }

  HFONT font_ = nullptr;
};

TEST_F(Text, MetricsFollowTheLogicalHeight) {
  auto canvas = Paper(4, 4);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(canvas->dc(), &tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);  // negative height: the em size
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  // A positive height asks for the whole cell including internal leading, unlike the -12 of font_,
  // so tmHeight itself must match.
  HFONT cell = CreateFontW(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
  SelectObject(canvas->dc(), cell);
  GetTextMetricsW(canvas->dc(), &tm);
  EXPECT_EQ(tm.tmHeight, 20);  // positive height: the cell
  // font_ goes back both to free `cell` for deletion and because the face name below is read from
  // the selected font.
  SelectObject(canvas->dc(), font_);
  DeleteObject(cell);
  WCHAR face[LF_FACESIZE] = {};
  // The expected 6 counts the letters of "Tahoma" without a terminator.
  EXPECT_EQ(GetTextFaceW(canvas->dc(), LF_FACESIZE, face), 6);
  EXPECT_EQ(std::u16string(face), u"Tahoma");
}

TEST_F(Text, SingleLineCalcRectMatchesTheTextExtent) {
  auto canvas = Paper(4, 4);
  HDC dc = canvas->dc();
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int height = 0;
  // The offset origin shows that measuring keeps left and top and replaces only the generous 500s
  // on the right and bottom.
  RECT r = Calc(dc, u"Password check", RECT{3, 4, 500, 500}, DT_SINGLELINE, &height);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(r.right - r.left, Extent(dc, u"Password check").cx);
  EXPECT_EQ(r.bottom - r.top, tm.tmHeight);
  EXPECT_EQ(height, tm.tmHeight);
  EXPECT_EQ(Extent(dc, u"Password check").cy, tm.tmHeight);
  EXPECT_GT(Extent(dc, u"WWW").cx, Extent(dc, u"iii").cx);
  // Advances simply add up, with no kerning between the two letters; several tests below rely on
  // such sums.
  EXPECT_EQ(Extent(dc, u"ab").cx, Extent(dc, u"a").cx + Extent(dc, u"b").cx);
}

TEST_F(Text, WordBreakWrapsAtSpacesAndKeepsLongWordsWhole) {
  auto canvas = Paper(4, 4);
  HDC dc = canvas->dc();
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int two_words = Extent(dc, u"aaaa aaaa").cx;
  // Two words fit each line exactly, so four words give two lines. The space at the break must not
  // count towards the width, or `right` would exceed two_words.
  RECT r = Calc(dc, u"aaaa aaaa aaaa aaaa", RECT{0, 0, two_words, 0x7FFF}, DT_WORDBREAK);
  EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
  EXPECT_EQ(r.right, two_words);
  // A word wider than the line is not broken and widens the measured rectangle.
  int word = Extent(dc, u"aaaaaaaaaaaa").cx;
  r = Calc(dc, u"aaaaaaaaaaaa", RECT{0, 0, word / 3, 0x7FFF}, DT_WORDBREAK);
  EXPECT_EQ(r.bottom, tm.tmHeight);
  EXPECT_EQ(r.right, word);
  // Line ends split lines too.
  r = Calc(dc, u"one\r\ntwo\nthree", RECT{0, 0, 500, 0x7FFF}, DT_WORDBREAK);
  // The "\r\n" pair counts as one line end, so the text has three lines and not four.
  EXPECT_EQ(r.bottom, 3 * tm.tmHeight);
  // DT_SINGLELINE ignores line ends, so the same kind of text measures one line high.
  r = Calc(dc, u"one\r\ntwo", RECT{0, 0, 500, 0x7FFF}, DT_SINGLELINE);
  EXPECT_EQ(r.bottom, tm.tmHeight);
}

TEST_F(Text, WordBreakBreaksBetweenChineseCharacters) {
  auto canvas = Paper(4, 4);
  HDC dc = canvas->dc();
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int two = Extent(dc, u"口令").cx;
  // A zero width would make the rectangle below empty and the line count meaningless.
  ASSERT_GT(two, 0);
  // The text has no spaces, so the six characters can wrap only between one another: two to a line
  // gives three lines.
  RECT r = Calc(dc, u"口令安全在线", RECT{0, 0, two, 0x7FFF}, DT_WORDBREAK);
  EXPECT_EQ(r.bottom, 3 * tm.tmHeight);
}

TEST_F(Text, EndEllipsisKeepsTheTextInsideTheRectangle) {
  auto canvas = Paper(120, 20);
  HDC dc = canvas->dc();
  std::u16string text = u"abcdefghijklmnopqrstuvwxyz";
  // Without text wider than the 60-pixel box no shortening would happen and the checks below would
  // prove nothing.
  ASSERT_GT(Extent(dc, text).cx, 60);
  RECT r = Calc(dc, text, RECT{0, 0, 60, 20}, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(r.right, 60);
  // The room left over must be smaller than one wide letter plus the dots, which catches text cut
  // much too early.
  EXPECT_GT(r.right, 60 - Extent(dc, u"m...").cx);
  RECT box{0, 0, 60, 20};
  // DT_NOCLIP matters here: with clipping on, ink would stay within 60 even if the text had not
  // been shortened.
  DrawTextW(dc, text.c_str(), -1, &box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  RECT ink = canvas->InkBox(kPaper);
  EXPECT_LE(ink.right, 60);
  EXPECT_GT(ink.right, 40);
  // Text that fits is left alone.
  r = Calc(dc, u"abc", RECT{0, 0, 60, 20}, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_EQ(r.right, Extent(dc, u"abc").cx);
}

TEST_F(Text, PrefixesAreRemovedAndUnderlinedUnlessNoPrefix) {
  auto canvas = Paper(60, 30);
  HDC dc = canvas->dc();
  const RECT big{0, 0, 500, 100};
  EXPECT_EQ(Calc(dc, u"&File", big, DT_SINGLELINE).right, Extent(dc, u"File").cx);
  // A doubled ampersand stands for one literal '&', so the measured text is "A&B".
  EXPECT_EQ(Calc(dc, u"A&&B", big, DT_SINGLELINE).right, Extent(dc, u"A&B").cx);
  EXPECT_EQ(Calc(dc, u"&File", big, DT_SINGLELINE | DT_NOPREFIX).right, Extent(dc, u"&File").cx);

  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT r{0, 0, 60, 30};
  DrawTextW(dc, u"&W", -1, &r, DT_SINGLELINE);
  // The reference canvas draws the same letter without a prefix, so a difference in ink can come
  // only from the prefix handling.
  Canvas plain(60, 30, kPaper);
  SelectObject(plain.dc(), font_);
  SetBkMode(plain.dc(), TRANSPARENT);
  DrawTextW(plain.dc(), u"W", -1, &r, DT_SINGLELINE);
  // The prefixed one carries extra ink below the baseline: the underline.
  RECT below{0, tm.tmAscent, 60, 30};
  EXPECT_GT(canvas->CountNot(kPaper, below), plain.CountNot(kPaper, below));
  RECT above{0, 0, 60, tm.tmAscent};
  // Equal ink above the baseline shows that the letter itself is drawn the same and the '&' leaves
  // nothing behind.
  EXPECT_EQ(canvas->CountNot(kPaper, above), plain.CountNot(kPaper, above));
}

TEST_F(Text, VerticalAlignmentAppliesToSingleLinesOnly) {
  auto canvas = Paper(100, 40);
  HDC dc = canvas->dc();
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT r{0, 0, 100, 40};
  // The return value is the distance from the top of the rectangle to the bottom of the text, so
  // centring adds the gap above. With a height of 14 it would be (40 - 14) / 2 + 14 = 27.
  EXPECT_EQ(DrawTextW(dc, u"x", -1, &r, DT_SINGLELINE | DT_VCENTER),
            (40 - tm.tmHeight) / 2 + tm.tmHeight);
  EXPECT_EQ(DrawTextW(dc, u"x", -1, &r, DT_SINGLELINE | DT_BOTTOM), 40);
  // Without DT_SINGLELINE the DT_VCENTER flag has no effect, and the text stays at the top.
  EXPECT_EQ(DrawTextW(dc, u"x", -1, &r, DT_VCENTER), tm.tmHeight);
  // The three calls above also drew, so their ink must go before the position of the next line is
  // measured.
  canvas->Fill(kPaper);
  DrawTextW(dc, u"x", -1, &r, DT_SINGLELINE | DT_BOTTOM);
  EXPECT_GE(canvas->InkBox(kPaper).top, 40 - tm.tmHeight);
}

TEST_F(Text, HorizontalAlignmentPlacesTheLine) {
  auto canvas = Paper(200, 20);
  HDC dc = canvas->dc();
  int width = Extent(dc, u"Hi").cx;
  RECT r{0, 0, 200, 20};
  DrawTextW(dc, u"Hi", -1, &r, DT_SINGLELINE | DT_RIGHT);
  RECT ink = canvas->InkBox(kPaper);
  // Ink need not fill the advance width exactly, so these bounds allow a pixel or two of slack.
  EXPECT_GE(ink.left, 200 - width - 1);
  EXPECT_LE(ink.right, 200);
  canvas->Fill(kPaper);
  DrawTextW(dc, u"Hi", -1, &r, DT_SINGLELINE | DT_CENTER);
  ink = canvas->InkBox(kPaper);
  // For a text 10 wide the line would span 95 to 105, and ink is accepted from 94 up to 107.
  EXPECT_GE(ink.left, (200 - width) / 2 - 1);
  EXPECT_LE(ink.right, (200 + width) / 2 + 2);
  canvas->Fill(kPaper);
  DrawTextW(dc, u"Hi", -1, &r, DT_SINGLELINE | DT_LEFT);
  EXPECT_LE(canvas->InkBox(kPaper).right, width + 1);
}

TEST_F(Text, DrawTextClipsToItsRectangleUnlessNoClip) {
  auto canvas = Paper(100, 20);
  HDC dc = canvas->dc();
  RECT r{0, 0, 10, 20};
  DrawTextW(dc, u"WWWWWWWW", -1, &r, DT_SINGLELINE);
  EXPECT_LE(canvas->InkBox(kPaper).right, 10);
  canvas->Fill(kPaper);
  DrawTextW(dc, u"WWWWWWWW", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(canvas->InkBox(kPaper).right, 10);
}

TEST_F(Text, OpaqueExtTextOutFillsItsRectangleWithTheBackgroundColour) {
  auto canvas = Paper(30, 20);
  HDC dc = canvas->dc();
  SetBkColor(dc, RGB(10, 200, 30));
  RECT r{5, 4, 25, 16};
  // With no text, ETO_OPAQUE still fills the rectangle, which tests the fill on its own.
  ASSERT_TRUE(ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      bool inside = x >= 5 && x < 25 && y >= 4 && y < 16;
      ASSERT_EQ(canvas->At(x, y), inside ? RGB(10, 200, 30) : kPaper) << x << "," << y;
    }
  // With text, clipped: ink stays in the rectangle, the rest of it is background.
  canvas->Fill(kPaper);
  // The text starts at (0, 0), outside the rectangle, so unclipped letters would leave ink above
  // it and to its left.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, u"WWWWWW", 6, nullptr);
  EXPECT_EQ(canvas->CountNot(kPaper, RECT{0, 0, 30, 4}), 0);
  EXPECT_EQ(canvas->CountNot(kPaper, RECT{25, 0, 30, 20}), 0);
  // This is the last pixel inside the rectangle, since right 25 and bottom 16 are excluded.
  EXPECT_EQ(canvas->At(24, 15), RGB(10, 200, 30));
}

TEST_F(Text, TextOutUsesTheTextColourAndTheBackgroundMode) {
  auto canvas = Paper(60, 20);
  HDC dc = canvas->dc();
  SetTextColor(dc, RGB(255, 0, 0));
  TextOutW(dc, 2, 2, u"Hi", 2);
  bool red = false;
  // Smoothed edges blend red with the paper, so the test asks for at least one pixel of the pure
  // text colour.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) red |= canvas->At(x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(red);
  canvas->Fill(kPaper);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 0, 255));
  TextOutW(dc, 2, 2, u"Hi", 2);
  EXPECT_EQ(canvas->At(2, 2), RGB(0, 0, 255));  // the cell's top-left corner
  SIZE size = Extent(dc, u"Hi");
  // The background cell ends after the text's advance, so the first column past it is still paper.
  EXPECT_EQ(canvas->At(2 + size.cx, 2), kPaper);
}

TEST_F(Text, ALatinFaceStillShowsChineseText) {
  auto canvas = Paper(40, 20);
  HDC dc = canvas->dc();
  TextOutW(dc, 0, 0, u"口", 1);
  Canvas other(40, 20, kPaper);
  SelectObject(other.dc(), font_);
  SetBkMode(other.dc(), TRANSPARENT);
  TextOutW(other.dc(), 0, 0, u"令", 1);
  EXPECT_GT(canvas->CountNot(kPaper), 10);
  EXPECT_GT(other.CountNot(kPaper), 10);
  // Different characters, different pictures: not a missing-glyph box.
  int differing = 0;
  // Each differing pixel adds one, since the comparison converts to 0 or 1.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) differing += canvas->At(x, y) != other.At(x, y);
  EXPECT_GT(differing, 5);
  EXPECT_GT(Extent(dc, u"口").cx, Extent(dc, u"i").cx);
}

// Font files this process holds open.
std::set<std::string> OpenFontFiles() {
  // A set drops repeats when several descriptors point at the same file, and its sorted order is
  // what std::includes needs later.
  std::set<std::string> files;
  // On Linux this directory has one symbolic link for each open descriptor, pointing at the opened
  // file.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error_code overload does not throw if a descriptor has gone by now; the empty path it
    // returns matches no ending.
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // The size is tested first, because for a shorter target the subtraction giving the compare
    // position would wrap round.
    for (const char* ending : {".ttf", ".ttc", ".otf", ".pcf", ".pcf.gz"})
      if (target.size() > std::strlen(ending) &&
          target.compare(target.size() - std::strlen(ending), std::string::npos, ending) == 0)
        files.insert(target);
  }
  return files;
}

// A font's fallback faces open when a character first needs one: Latin text through a
// Latin face opens no other file, a Chinese character then opens one that has it.
TEST_F(Text, FallbackFacesOpenWhenACharacterFirstNeedsThem) {
  auto canvas = Paper(60, 20);
  HDC dc = canvas->dc();
  TextOutW(dc, 0, 0, u"Hello", 5);
  // This snapshot must be taken before the first Chinese character is drawn, as it is the baseline
  // for the checks that follow.
  const std::set<std::string> latin = OpenFontFiles();
  ASSERT_FALSE(latin.empty()) << "faces are read from open files";
  // The longer text brings in Latin characters not drawn yet, and these must not open another file
  // either.
  TextOutW(dc, 0, 0, u"Hello, world", 12);
  EXPECT_EQ(OpenFontFiles(), latin);
  TextOutW(dc, 0, 0, u"口", 1);
  const std::set<std::string> chinese = OpenFontFiles();
  EXPECT_EQ(chinese.size(), latin.size() + 1);
  // The count alone could hide one file replaced by others; this shows that the Latin files are
  // still open.
  EXPECT_TRUE(std::includes(chinese.begin(), chinese.end(), latin.begin(), latin.end()));
  TextOutW(dc, 0, 0, u"令", 1);
  EXPECT_EQ(OpenFontFiles(), chinese) << "the opened fallback serves the next one";
}

TEST_F(Text, WeightUnderlineAndFaceChangeTheOutput) {
  auto canvas = Paper(4, 4);
  HDC dc = canvas->dc();
  LOGFONTW log{};
  // Reading back the font's description lets each variant change one property and keep the rest
  // equal.
  GetObjectW(font_, sizeof log, &log);
  log.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirectW(&log);
  int normal_width = Extent(dc, u"Password").cx;
  SelectObject(dc, bold);
  EXPECT_GT(Extent(dc, u"Password").cx, normal_width);
  SelectObject(dc, font_);
  DeleteObject(bold);

  // The weight is reset so that the underline alone can explain the extra ink.
  log.lfWeight = FW_NORMAL;
  log.lfUnderline = TRUE;
  HFONT underlined = CreateFontIndirectW(&log);
  Canvas a(60, 20, kPaper), b(60, 20, kPaper);
  SelectObject(a.dc(), font_);
  SelectObject(b.dc(), underlined);
  SetBkMode(a.dc(), TRANSPARENT);
  SetBkMode(b.dc(), TRANSPARENT);
  TextOutW(a.dc(), 0, 0, u"ab", 2);
  TextOutW(b.dc(), 0, 0, u"ab", 2);
  EXPECT_GT(b.CountNot(kPaper), a.CountNot(kPaper));
  SelectObject(b.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(underlined);

  // The CJK face asked by its Chinese name.
  HFONT song = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体");
  SelectObject(dc, song);
  EXPECT_GT(Extent(dc, u"口令").cx, 12);
  SelectObject(dc, font_);
  DeleteObject(song);
}

// 宋体 at -12 is a 12-pixel cell, ascent 10 and descent 2, as on Windows: its stand-in is a
// Song face whose glyphs stay in that cell, and Latin letters in a run with Chinese ones are
// the same glyphs on the same baseline as on their own.
TEST_F(Text, SongStandInFitsTheCellOfSong) {
  HFONT song = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体");
  Canvas alone(60, 30, kPaper), mixed(60, 30, kPaper);
  for (Canvas* canvas : {&alone, &mixed}) {
    SelectObject(canvas->dc(), song);
    SetBkMode(canvas->dc(), TRANSPARENT);
    SetTextColor(canvas->dc(), RGB(0, 0, 0));
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(alone.dc(), &tm);
  EXPECT_EQ(tm.tmHeight, 12);
  EXPECT_EQ(tm.tmAscent, 10);
  EXPECT_EQ(tm.tmDescent, 2);

  // The lone Latin text starts where 口 ends in the mixed run, so the letters should land on the
  // same columns in both canvases.
  const int kou = Extent(mixed.dc(), u"口").cx;
  TextOutW(alone.dc(), kou, 0, u"gjpqy_", 6);
  TextOutW(mixed.dc(), 0, 0, u"口gjpqy_", 7);
  int lowest = -1;
  // Columns left of `kou` hold the Chinese glyph in one canvas only and are left out of the
  // comparison.
  for (int y = 0; y < 30; ++y)
    for (int x = kou; x < 60; ++x) {
      ASSERT_EQ(alone.At(x, y), mixed.At(x, y)) << x << "," << y;
      if (alone.At(x, y) != kPaper) lowest = std::max(lowest, y);
    }
  // Text starts at y = 0 with an ascent of 10, so row 10 is the first below the baseline. The
  // lowest ink must be on row 10 or 11 to reach below it and stay in the 12-row cell.
  EXPECT_GE(lowest, tm.tmAscent) << "no descender";
  EXPECT_LT(lowest, tm.tmHeight) << "a descender leaves the cell";
  SelectObject(alone.dc(), GetStockObject(SYSTEM_FONT));
  SelectObject(mixed.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(song);
}

// One character of a font, painted black on white in a cell of its own, as rows of ink (a
// pixel darker than `ink`).
std::vector<std::string> Painted(HFONT font, char16_t character, int ink = 255) {
  Canvas canvas(64, 64, kPaper);
  SelectObject(canvas.dc(), font);
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetTextColor(canvas.dc(), RGB(0, 0, 0));
  // Starting at (4, 4) leaves a margin, so ink that strays left of or above the cell still shows
  // up.
  TextOutW(canvas.dc(), 4, 4, &character, 1);
  std::vector<std::string> rows;
  for (int y = 0; y < 64; ++y) {
    std::string row;
    // The text is black on white, so one channel serves as brightness. With 255 even the faintest
    // smoothing counts as ink; with 128 only the darker half does.
    for (int x = 0; x < 64; ++x) row += GetGValue(canvas.At(x, y)) < ink ? '#' : '.';
    rows.push_back(row);
  }
  // Unselecting the font lets the caller, who still owns it, delete it after the return.
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  return rows;
}

// Runs of ink along one row.
int InkRuns(const std::string& row) {
  int runs = 0;
  // A run is counted at its first '#', the one with no '#' to its left, so "##.#" gives 2. Testing
  // x == 0 first keeps row[x - 1] within the string.
  for (std::size_t x = 0; x < row.size(); ++x)
    runs += row[x] == '#' && (x == 0 || row[x - 1] != '#');
  return runs;
}

// The shown password is in 宋体: at 100, 150 and 200 % (12, 18 and 24 pixels) its letters
// that look alike in many faces are all told apart, on the painted pixels, while keeping the
// half-width cell of Song.
TEST_F(Text, SongTellsLookAlikeLatinCharactersApart) {
  for (int pixels : {12, 18, 24}) {
    HFONT song =
        CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体");
    const std::u16string alike = u"l1I|0Oo";
    std::vector<std::vector<std::string>> shapes;
    for (char16_t c : alike) shapes.push_back(Painted(song, c));
    // Starting j after i compares each pair once, 21 pairs for the seven characters. Each shape
    // was painted at the same origin, so unequal rows mean a different picture.
    for (std::size_t i = 0; i < alike.size(); ++i)
      for (std::size_t j = i + 1; j < alike.size(); ++j)
        EXPECT_NE(shapes[i], shapes[j])
            << pixels << " px: " << static_cast<char>(alike[i]) << static_cast<char>(alike[j]);
    Canvas canvas(4, 4, kPaper);
    SelectObject(canvas.dc(), song);
    SIZE size{};
    GetTextExtentPoint32W(canvas.dc(), u"l1I|0O", 6, &size);
    // Each Latin character takes half the font size, so six of them measure 36, 54 and 72 pixels
    // at the three sizes.
    EXPECT_EQ(size.cx, 6 * pixels / 2) << pixels << " px: the half-width cell";
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(song);
  }
}

// The ellipsis of "Checking…" is three dots on the baseline, not a centred run.
TEST_F(Text, SongDrawsTheEllipsisAsThreeDotsOnTheBaseline) {
  HFONT song = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体");
  const std::vector<std::string> rows = Painted(song, u'\u2026');
  // -1 marks that no ink has been found; `top` is set once, while `bottom` moves down with each
  // inked row.
  int top = -1, bottom = -1;
  for (int y = 0; y < 64; ++y)
    if (rows[y].find('#') != std::string::npos) {
      if (top < 0) top = y;
      bottom = y;
    }
  ASSERT_GE(top, 0) << "no ink";
  // Painted starts the text at row 4, which puts the baseline at row 14; ink may begin no higher
  // than row 11, while a centred run would start above that.
  EXPECT_GE(top, 4 + 7) << "the dots sit near the baseline (ascent 10)";
  EXPECT_EQ(InkRuns(rows[bottom]), 3);
  DeleteObject(song);
}

// A synthetic bold of 宋体 at 12 pixels (the window's title) keeps the counters of an m.
TEST_F(Text, SyntheticBoldKeepsTheCountersOfNarrowGlyphs) {
  for (const char16_t* face : {u"宋体", u"Qelmor"}) {
    HFONT bold = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, face);
    // The threshold of 128 keeps pale smoothing between the stems from joining them into one run.
    const std::vector<std::string> rows = Painted(bold, u'm', 128);
    int most = 0;
    // The best row decides: one row with three separate stems is enough, since the arch at the top
    // of an m joins them.
    for (const std::string& row : rows) most = std::max(most, InkRuns(row));
    std::string picture;
    // The glyph is 12 pixels in size and starts at (4, 4), so the top 20 rows and left 16 columns
    // are enough to show it when the check fails.
    for (int y = 0; y < 20; ++y) picture += rows[y].substr(0, 16) + "\n";
    EXPECT_GE(most, 3) << "the m's three stems run together\n" << picture;
    DeleteObject(bold);
  }
  HFONT bold = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体");
  int most = 0;
  // A row through the middle of 口 crosses its left and right strokes, giving two runs unless the
  // bold fills the inside.
  for (const std::string& row : Painted(bold, u'口', 128)) most = std::max(most, InkRuns(row));
  EXPECT_GE(most, 2) << "a bold Chinese glyph keeps its inside";
  DeleteObject(bold);
}

TEST_F(Text, GetTextExtentExPointReportsFitAndOffsets) {
  auto canvas = Paper(4, 4);
  HDC dc = canvas->dc();
  int one = Extent(dc, u"a").cx;
  int fit = 0;
  int offsets[4] = {};
  SIZE size{};
  // The limit of two characters' width affects only `fit`. The offsets are running widths, each
  // measured after its character, and like `size` they cover the whole string.
  ASSERT_TRUE(GetTextExtentExPointW(dc, u"aaaa", 4, 2 * one, &fit, offsets, &size));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(offsets[0], one);
  EXPECT_EQ(offsets[3], 4 * one);
  EXPECT_EQ(size.cx, 4 * one);
}

TEST_F(Text, NonAntialiasedQualityDrawsOnlyInkAndPaper) {
  LOGFONTW log{};
  GetObjectW(font_, sizeof log, &log);
  log.lfQuality = NONANTIALIASED_QUALITY;
  HFONT sharp = CreateFontIndirectW(&log);
  Canvas canvas(80, 20, kPaper);
  SelectObject(canvas.dc(), sharp);
  SetBkMode(canvas.dc(), TRANSPARENT);
  SetTextColor(canvas.dc(), RGB(0, 0, 0));
  // The count of 8 is "Sharp " with its space plus two Chinese characters, so both scripts are
  // checked for smoothing.
  TextOutW(canvas.dc(), 0, 0, u"Sharp 口令", 8);
  int ink = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) {
      COLORREF c = canvas.At(x, y);
      ASSERT_TRUE(c == kPaper || c == RGB(0, 0, 0)) << x << "," << y;
      ink += c == RGB(0, 0, 0);
    }
  // A blank canvas would pass the two-colour check, so some ink is required as well.
  EXPECT_GT(ink, 20);
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(sharp);
}

TEST_F(Text, ExpandTabsAdvancesToEightAverageCharacterWidths) {
  auto canvas = Paper(4, 4);
  HDC dc = canvas->dc();
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT r = Calc(dc, u"a\tb", RECT{0, 0, 500, 100}, DT_SINGLELINE | DT_EXPANDTABS);
  // The tab moves to a stop measured from the start of the line, not from the end of "a". With an
  // average width of 6, "b" would start at 48.
  EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + Extent(dc, u"b").cx);
}

TEST_F(Text, CachedGlyphsDrawExactlyLikeFreshOnes) {
  auto first = Paper(120, 20);
  auto second = Paper(120, 20);
  RECT r{0, 0, 120, 20};
  DrawTextW(first->dc(), u"Qelmor 口令 check", -1, &r, DT_SINGLELINE);
  // Clearing between the two draws makes the second one build its glyphs anew, so a difference
  // would point at the cache.
  platform::gdi::ClearGlyphCaches();
  DrawTextW(second->dc(), u"Qelmor 口令 check", -1, &r, DT_SINGLELINE);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(first->At(x, y), second->At(x, y)) << x << "," << y;
  // Two blank canvases would also be equal, so this makes sure that text was drawn.
  EXPECT_GT(first->CountNot(kPaper), 20);
}

}  // namespace
