// Pens, rectangles, rounded rectangles and filled rectangles.
#include <string>

#include "gdi_test_support.h"

namespace {

using gdi_test::Canvas;

// Draws lines, rectangles and focus frames on small canvases through the Win32 GDI calls, then
// reads pixels back to check colours and exact edges. A drawing test selects its own pen or brush
// into the canvas's device context, draws, compares, and puts the previous object back before
// deleting its own, because GDI objects must not be deleted while selected. Expected positions
// rest on the half-open rule, where right and bottom lie one past the last painted pixel. The last
// two tests need no canvas: they check system colour values and rectangle arithmetic.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kInk = RGB(0, 0, 128);

// The run pattern of a horizontal line: '#' ink, '.' background.
std::string RowPattern(const Canvas& canvas, int y, int from, int to) {
  std::string pattern;
  // The column `to` is excluded. A pixel of any third colour also becomes '.', so a '.' shows the
  // absence of ink and not the presence of the background colour.
  for (int x = from; x < to; ++x) pattern += canvas.At(x, y) == kInk ? '#' : '.';
  return pattern;
}

TEST(LineTo, OnePixelStyledPensFollowTheWin32DashPatterns) {
  struct Case {
    int style;
    const char* pattern;  // the first pixels of a line from x = 0
  };
  // The patterns run past one period where needed to show the repeat: dots are 3 on and 3 off,
  // dashes 18 on and 6 off, and both mixed styles repeat after 24 pixels (9+6+3+6 and
  // 9+3+3+3+3+3).
  const Case cases[] = {
      {PS_SOLID, "########################"},
      {PS_DOT, "###...###...###...###..."},
      {PS_DASH, "##################......##"},
      {PS_DASHDOT, "#########......###......#########"},
      {PS_DASHDOTDOT, "#########...###...###...#########"},
  };
  for (const Case& c : cases) {
    // Forty columns hold the longest pattern of 33 pixels, and drawing on the middle row leaves
    // row 0 free to show stray ink.
    Canvas canvas(40, 3, kWhite);
    SetBkMode(canvas.dc(), TRANSPARENT);
    HPEN pen = CreatePen(c.style, 1, kInk);
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    MoveToEx(canvas.dc(), 0, 1, nullptr);
    LineTo(canvas.dc(), 40, 1);
    std::string expected = c.pattern;
    // Only as many pixels are compared as the pattern has characters; the rest of the line up to x
    // = 39 is not checked.
    EXPECT_EQ(RowPattern(canvas, 1, 0, static_cast<int>(expected.size())), expected) << c.style;
    EXPECT_EQ(canvas.CountNot(kWhite, RECT{0, 0, 40, 1}), 0);
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
  }
}

TEST(LineTo, OpaqueBackgroundFillsTheGapsOfAStyledPen) {
  Canvas canvas(12, 1, kWhite);
  SetBkMode(canvas.dc(), OPAQUE);
  SetBkColor(canvas.dc(), RGB(200, 0, 0));
  HPEN pen = CreatePen(PS_DOT, 1, kInk);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 12, 0);
  EXPECT_EQ(canvas.At(0, 0), kInk);
  // Dots are 3 on and 3 off, so x = 3 is the first gap pixel, and in OPAQUE mode it takes the
  // background colour.
  EXPECT_EQ(canvas.At(3, 0), RGB(200, 0, 0));
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(LineTo, WidePensDrawSolidWhateverTheirStyle) {
  Canvas canvas(40, 9, kWhite);
  SetBkMode(canvas.dc(), TRANSPARENT);
  HPEN pen = CreatePen(PS_DOT, 3, kInk);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  MoveToEx(canvas.dc(), 2, 4, nullptr);
  LineTo(canvas.dc(), 30, 4);
  // A width of 3 centred on y = 4 covers rows 3 to 5. PS_DOT would leave gaps here if the style
  // were honoured, and rows 2 and 6 below bound the thickness.
  for (int y = 3; y <= 5; ++y) EXPECT_EQ(RowPattern(canvas, y, 2, 30), std::string(28, '#')) << y;
  EXPECT_EQ(RowPattern(canvas, 2, 2, 30), std::string(28, '.'));
  EXPECT_EQ(RowPattern(canvas, 6, 2, 30), std::string(28, '.'));
  POINT position{};
  // MoveToEx hands back the position it replaces, which makes it a way to read where LineTo ended.
  MoveToEx(canvas.dc(), 0, 0, &position);
  EXPECT_EQ(position.x, 30);  // LineTo moved the current position
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(LineTo, ExcludesTheEndPoint) {
  Canvas canvas(10, 10, kWhite);
  HPEN pen = CreatePen(PS_SOLID, 1, kInk);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  MoveToEx(canvas.dc(), 1, 1, nullptr);
  // Going down from y = 1 to y = 6 inks rows 1 to 5.
  LineTo(canvas.dc(), 1, 6);
  EXPECT_EQ(canvas.At(1, 5), kInk);
  EXPECT_EQ(canvas.At(1, 6), kWhite);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(Rectangle, OutlinesWithThePenAndFillsWithTheBrush) {
  Canvas canvas(10, 10, kWhite);
  HPEN pen = CreatePen(PS_SOLID, 1, kInk);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ old_pen = SelectObject(canvas.dc(), pen);
  HGDIOBJ old_brush = SelectObject(canvas.dc(), brush);
  // The rectangle covers columns 1 to 5 and rows 1 to 4, outline included, so (3, 2) lies inside
  // the outline.
  Rectangle(canvas.dc(), 1, 1, 6, 5);
  EXPECT_EQ(canvas.At(1, 1), kInk);
  EXPECT_EQ(canvas.At(5, 4), kInk);  // right and bottom edges are right - 1, bottom - 1
  EXPECT_EQ(canvas.At(6, 4), kWhite);
  EXPECT_EQ(canvas.At(3, 2), RGB(0, 255, 0));
  // A hollow brush leaves the inside alone.
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  // The earlier green inside has to be wiped first, or it would still be there after the hollow
  // brush leaves it alone.
  canvas.Fill(kWhite);
  Rectangle(canvas.dc(), 1, 1, 6, 5);
  EXPECT_EQ(canvas.At(3, 2), kWhite);
  EXPECT_EQ(canvas.At(1, 3), kInk);
  // Without a pen the filled area is one pixel smaller on the right and bottom, as on Win32.
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), brush);
  canvas.Fill(kWhite);
  Rectangle(canvas.dc(), 1, 1, 6, 5);
  // InkBox gives exclusive edges, so 5 and 4 mean the last filled column is 4 and the last row is
  // 3, one less each than with a pen.
  EXPECT_EQ(canvas.InkBox(kWhite).right, 5);
  EXPECT_EQ(canvas.InkBox(kWhite).bottom, 4);
  // These handles come from the first selections in the test; the later swaps to stock objects are
  // not saved because only the starting state has to return.
  SelectObject(canvas.dc(), old_pen);
  SelectObject(canvas.dc(), old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(RoundRect, CutsTheCornersAndKeepsTheEdgeMiddles) {
  Canvas canvas(24, 24, kWhite);
  HPEN pen = CreatePen(PS_SOLID, 1, kInk);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ old_pen = SelectObject(canvas.dc(), pen);
  HGDIOBJ old_brush = SelectObject(canvas.dc(), brush);
  // Corner ellipses of 12 by 12 give a radius of 6, so the straight part of each edge runs from
  // about 8 to 15 and the samples at 12 lie on it.
  RoundRect(canvas.dc(), 2, 2, 22, 22, 12, 12);
  EXPECT_EQ(canvas.At(2, 2), kWhite);  // corner cut away
  EXPECT_EQ(canvas.At(21, 21), kWhite);
  EXPECT_EQ(canvas.At(12, 2), kInk);   // top edge middle
  EXPECT_EQ(canvas.At(2, 12), kInk);   // left edge middle
  EXPECT_EQ(canvas.At(21, 12), kInk);  // right edge inside the rectangle
  EXPECT_EQ(canvas.At(12, 12), RGB(0, 255, 0));
  EXPECT_EQ(canvas.InkBox(kWhite).left, 2);
  EXPECT_EQ(canvas.InkBox(kWhite).right, 22);
  SelectObject(canvas.dc(), old_pen);
  SelectObject(canvas.dc(), old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(FillRect, AcceptsSystemColourIndexPlusOneAndExcludesRightAndBottom) {
  // The black start makes both the highlight fill and the later white fill visible.
  Canvas canvas(6, 6, RGB(0, 0, 0));
  RECT r{1, 1, 4, 3};
  // Win32 lets a system colour index plus one stand in for a brush handle; the added one keeps
  // index 0 from looking like a null handle.
  EXPECT_TRUE(FillRect(canvas.dc(), &r,
                       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1))));
  EXPECT_EQ(canvas.At(1, 1), RGB(0x33, 0x99, 0xFF));
  EXPECT_EQ(canvas.At(3, 2), RGB(0x33, 0x99, 0xFF));
  EXPECT_EQ(canvas.At(4, 2), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(3, 3), RGB(0, 0, 0));
  EXPECT_TRUE(FillRect(canvas.dc(), &r, GetSysColorBrush(COLOR_WINDOW)));
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255));
  EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_WINDOW)));  // stock: stays usable
  // Filling again after the DeleteObject call proves the brush handle still works.
  EXPECT_TRUE(FillRect(canvas.dc(), &r, GetSysColorBrush(COLOR_WINDOW)));
  RECT frame{0, 0, 6, 6};
  // FrameRect paints a border one pixel thick inside the rectangle, so (5, 5) turns grey while (1,
  // 1) keeps the white of the fill before.
  FrameRect(canvas.dc(), &frame, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(canvas.At(0, 3), RGB(128, 128, 128));
  EXPECT_EQ(canvas.At(5, 5), RGB(128, 128, 128));
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255));
}

// The frame Win32 draws around a focused control: every other pixel of its edge inverted,
// starting at the corner, nothing inside; a second call takes it away.
TEST(DrawFocusRect, InvertsEveryOtherEdgePixelAndASecondCallRestores) {
  Canvas canvas(12, 8, RGB(255, 255, 255));
  // Covers columns 2 to 8 and rows 1 to 5, which are the inclusive bounds used in the edge test
  // below.
  RECT r{2, 1, 9, 6};
  ASSERT_TRUE(DrawFocusRect(canvas.dc(), &r));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool edge =
          x >= 2 && x <= 8 && y >= 1 && y <= 5 && (x == 2 || x == 8 || y == 1 || y == 5);
      // Parity is counted from the corner (2, 1): that pixel sums to 0 and is inverted, (3, 1)
      // sums to 1 and is not, and (8, 5) sums to 10 and is.
      const bool dot = edge && ((x - 2) + (y - 1)) % 2 == 0;
      EXPECT_EQ(canvas.At(x, y), dot ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
    }
  ASSERT_TRUE(DrawFocusRect(canvas.dc(), &r));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(canvas.At(x, y), RGB(255, 255, 255)) << x << "," << y;
  // Left equals right, so there is no edge to invert, yet the call still reports success.
  RECT empty{4, 4, 4, 9};
  EXPECT_TRUE(DrawFocusRect(canvas.dc(), &empty));
  EXPECT_EQ(canvas.At(4, 4), RGB(255, 255, 255));
}

TEST(SystemColours, ClassicValues) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0x33, 0x99, 0xFF));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), RGB(255, 255, 255));
}

TEST(Rects, HelpersFollowWin32EdgeRules) {
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, out{};
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.right, 10);
  RECT touching{10, 0, 20, 10};
  // Column 10 is excluded from `a`, so sharing that edge is no overlap. `out` still holds the
  // earlier result and must be emptied by the failing call.
  EXPECT_FALSE(IntersectRect(&out, &a, &touching));
  EXPECT_TRUE(IsRectEmpty(&out));
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_EQ(out.right, 15);
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  // Inflating moves each side outwards, giving {-2, -1, 12, 11}; the offset by (2, 1) then brings
  // the corner back to the origin as {0, 0, 14, 12}.
  InflateRect(&a, 2, 1);
  EXPECT_EQ(a.left, -2);
  EXPECT_EQ(a.bottom, 11);
  OffsetRect(&a, 2, 1);
  RECT expected{0, 0, 14, 12};
  EXPECT_TRUE(EqualRect(&a, &expected));
}

}  // namespace
