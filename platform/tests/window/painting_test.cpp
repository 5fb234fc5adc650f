// Update regions, BeginPaint clipping and erasing, WS_CLIPCHILDREN and WS_CLIPSIBLINGS,
// child windows drawing into their top-level surface, presenting, and PNG read-back.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "window_test_support.h"

namespace window_tests {
namespace {

namespace headless = platform::headless;

// These tests drive update regions and painting through Win32 calls and then compare pixels read
// back from the top-level surface. The usual path is to create windows, give them colours, run the
// loop with Pump, invalidate something and look at which pixels or messages changed. The hook
// installed in SetUp turns the colour stored with a window into its WM_PAINT drawing and keeps the
// PAINTSTRUCT for later checks. Tests about erasing and printing put their own hook in its place.
constexpr COLORREF kRed = RGB(0xE0, 0x10, 0x10);
constexpr COLORREF kBlue = RGB(0x10, 0x20, 0xC0);
constexpr COLORREF kGreen = RGB(0x10, 0xB0, 0x30);

// A COLORREF holds red in its lowest byte, while the pixels read back are compared as 0xRRGGBB.
// For example kRed is 0x1010E0 as a COLORREF and becomes 0xE01010 here.
std::uint32_t Rgb(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

class Painting : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Each window paints its whole client area in its colour (GWLP_USERDATA + 1).
    recorder().hook = [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
      // Answering 1 reports the background as erased, so the colours a test sees come from
      // WM_PAINT alone. With erase_with_class set, the message falls through to the next check and
      // goes unanswered.
      if (m == WM_ERASEBKGND && !erase_with_class) {
        *r = 1;
        return true;
      }
      if (m != WM_PAINT) return false;
      PAINTSTRUCT ps;
      // BeginPaint must run even for a window without a colour: it validates the update region,
      // and without that WM_PAINT would be generated again and again.
      HDC dc = BeginPaint(h, &ps);
      last_paint[h] = ps;
      const LONG_PTR colour = GetWindowLongPtrW(h, GWLP_USERDATA);
      // Zero means that no colour was set. The offset of one keeps black usable, as RGB(0, 0, 0)
      // is stored as 1.
      if (colour) {
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour - 1));
        RECT all;
        // The fill covers the whole client area and not just rcPaint, so the clipping set up by
        // BeginPaint alone decides which pixels change.
        GetClientRect(h, &all);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
      }
      EndPaint(h, &ps);
      *r = 0;
      return true;
    };
  }
  // This does not invalidate anything. A test can change the colour first and then see exactly
  // which pixels the next paint reaches.
  static void Colour(HWND h, COLORREF c) {
    SetWindowLongPtrW(h, GWLP_USERDATA, static_cast<LONG_PTR>(c) + 1);
  }
  // Coordinates count from the top-level window's own corner, wherever it stands on the screen,
  // and must not be negative. A point past the right or bottom edge gives 0xDEADBEEF, which no
  // real pixel can equal because those are masked to 24 bits.
  std::uint32_t Pixel(HWND top, int x, int y) {
    headless::Picture picture;
    EXPECT_TRUE(headless::ReadPixels(top, &picture));
    if (x >= picture.width || y >= picture.height) return 0xDEADBEEF;
    return picture.At(x, y) & 0xFFFFFF;
  }
  bool erase_with_class = false;
  // Holds the latest paint of each window. Looking up a window that has not painted creates a
  // zeroed entry.
  std::map<HWND, PAINTSTRUCT> last_paint;
};

TEST_F(Painting, InvalidatedRectanglesUnionAndBeginPaintClipsToThem) {
  HWND w = MakeTopLevel(0, 0, 100, 100);
  Colour(w, kBlue);
  Pump();
  ASSERT_EQ(Pixel(w, 50, 50), Rgb(kBlue));
  // The surface is blue from the first paint, so red now marks what the second paint touched.
  Colour(w, kRed);
  RECT a{10, 10, 20, 20}, b{60, 70, 80, 90};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  RECT bounds;
  EXPECT_TRUE(GetUpdateRect(w, &bounds, FALSE));
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.top, 10);
  EXPECT_EQ(bounds.right, 80);
  EXPECT_EQ(bounds.bottom, 90);
  // GetUpdateRgn overwrites a region that must already exist, hence the empty one. Two separate
  // rectangles make the result COMPLEXREGION, although GetUpdateRect above reports just their
  // bounding box.
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(w, update, FALSE), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(update, 15, 15));
  EXPECT_FALSE(PtInRegion(update, 40, 40));
  DeleteObject(update);
  Pump();
  // rcPaint is the bounding box of both rectangles, running from (10,10) to (80,90).
  EXPECT_EQ(last_paint[w].rcPaint.left, 10);
  EXPECT_EQ(last_paint[w].rcPaint.bottom, 90);
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  // The points (40,40) and (15,80) lie inside rcPaint but in neither rectangle. They stay blue
  // only if the clip is the region itself and not its box.
  for (const Probe p :
       {Probe{15, 15, kRed}, Probe{70, 80, kRed}, Probe{40, 40, kBlue}, Probe{15, 80, kBlue}})
    EXPECT_EQ(Pixel(w, p.x, p.y), Rgb(p.colour)) << p.x << "," << p.y;
  EXPECT_FALSE(GetUpdateRect(w, &bounds, FALSE)) << "BeginPaint validated";
}

TEST_F(Painting, BeginPaintErasesWithTheClassBrushWhenErasingIsPending) {
  erase_with_class = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Windows of this class go straight to DefWindowProcW and not through the recorder. The green
  // pixels therefore come from the default WM_ERASEBKGND handling with the class brush.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hbrBackground = CreateSolidBrush(kGreen);
  wc.lpszClassName = u"Painting.Green";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND w = CreateWindowExW(0, u"Painting.Green", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr,
                           nullptr, nullptr, nullptr);
  Pump();
  EXPECT_EQ(Pixel(w, 20, 15), Rgb(kGreen));
  // This is the last pixel of the 40 by 30 window, so the erase has to reach the far corner.
  EXPECT_EQ(Pixel(w, 39, 29), Rgb(kGreen));

  // A window whose WM_ERASEBKGND answers 0 is told to erase in its paint (fErase).
  HWND recording = MakeTopLevel(100, 0, 40, 30);
  erase_with_class = false;
  recorder().hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_ERASEBKGND) {
      *r = 0;
      return true;
    }
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    last_paint[h] = ps;
    EndPaint(h, &ps);
    return true;
  };
  // Runs off the paint left from creation, so that the next one stems from the InvalidateRect call
  // below.
  Pump();
  InvalidateRect(recording, nullptr, TRUE);
  Pump();
  EXPECT_TRUE(last_paint[recording].fErase);
  // Without the erase flag BeginPaint sends no WM_ERASEBKGND and has no erasing to hand over to
  // the painter.
  InvalidateRect(recording, nullptr, FALSE);
  recorder().Clear();
  Pump();
  EXPECT_FALSE(last_paint[recording].fErase);
  EXPECT_TRUE(recorder().MessagesOf(recording, {WM_ERASEBKGND}).empty());
  DestroyWindow(w);
  // A class cannot be unregistered while a window uses it, so the window is destroyed first.
  UnregisterClassW(u"Painting.Green", nullptr);
}

TEST_F(Painting, ChildWindowsDrawIntoTheirTopLevelSurfaceAtTheirPlace) {
  HWND top = MakeTopLevel(200, 200, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  // The child covers x 30 to 49 and y 40 to 49 in its parent. The checks take its first and last
  // pixel and then one just past its right and left edges.
  HWND child = MakeChild(top, 1, 30, 40, 20, 10);
  Colour(top, kBlue);
  Colour(child, kGreen);
  Pump();
  EXPECT_EQ(Pixel(top, 30, 40), Rgb(kGreen));
  EXPECT_EQ(Pixel(top, 49, 49), Rgb(kGreen));
  EXPECT_EQ(Pixel(top, 50, 40), Rgb(kBlue));
  EXPECT_EQ(Pixel(top, 29, 45), Rgb(kBlue));
}

TEST_F(Painting, WsClipChildrenKeepsTheParentOffItsChildrenAndOutOfTheirUpdate) {
  struct Case {
    const char* name;
    DWORD parent_style;
    bool child_repainted;
  };
  for (const Case c :
       {Case{"with WS_CLIPCHILDREN", WS_CLIPCHILDREN, false}, Case{"without", 0, true}}) {
    HWND top = MakeTopLevel(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | c.parent_style);
    HWND child = MakeChild(top, 1, 10, 10, 30, 30);
    Colour(top, kBlue);
    Colour(child, kGreen);
    Pump();
    // Only the parent changes colour, so the pixel at (20,20), inside the child, tells who drew
    // there last.
    Colour(top, kRed);
    recorder().Clear();
    InvalidateRect(top, nullptr, FALSE);
    // Only the parent paints; check what its paint did before the child's own comes.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    ASSERT_EQ(msg.hwnd, top) << c.name << ": parents paint first";
    DispatchMessageW(&msg);
    // Without WS_CLIPCHILDREN the parent's fill runs over the child, which shows red until it
    // repaints. With the style the child's green is left alone.
    EXPECT_EQ(Pixel(top, 20, 20), c.child_repainted ? Rgb(kRed) : Rgb(kGreen)) << c.name;
    EXPECT_EQ(Pixel(top, 60, 60), Rgb(kRed)) << c.name;
    Pump();
    // Invalidating the parent also invalidates a child it does not clip, which brings that child
    // one WM_PAINT. A clipped child gets none, and both cases must end with the child green.
    EXPECT_EQ(recorder().MessagesOf(child, {WM_PAINT}).size(), c.child_repainted ? 1u : 0u)
        << c.name;
    EXPECT_EQ(Pixel(top, 20, 20), Rgb(kGreen)) << c.name;
    DestroyWindow(top);
  }
}

TEST_F(Painting, RedrawWindowAllChildrenReachesChildrenOfAClipChildrenParent) {
  HWND top = MakeTopLevel(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = MakeChild(top, 1, 10, 10, 30, 30);
  HWND grandchild = MakeChild(child, 2, 5, 5, 10, 10);
  Pump();
  recorder().Clear();
  // RDW_ALLCHILDREN carries the invalidation down the tree even though the parent has
  // WS_CLIPCHILDREN, which would otherwise keep its children out.
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // RDW_UPDATENOW painted before returning: nothing is left for the loop.
  EXPECT_EQ(recorder().MessagesOf(top, {WM_PAINT}).size(), 1u);
  EXPECT_EQ(recorder().MessagesOf(child, {WM_PAINT}).size(), 1u);
  EXPECT_EQ(recorder().MessagesOf(grandchild, {WM_PAINT}).size(), 1u);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
  RECT r;
  EXPECT_TRUE(GetUpdateRect(child, &r, FALSE));
  EXPECT_FALSE(GetUpdateRect(grandchild, &r, FALSE));
  // Validating drops the pending update without painting, so the internal paint requested next
  // starts from an empty update region.
  RedrawWindow(child, nullptr, nullptr, RDW_VALIDATE);
  EXPECT_FALSE(GetUpdateRect(child, &r, FALSE));
  // RDW_INTERNALPAINT asks for a WM_PAINT even when nothing is invalid.
  RedrawWindow(child, nullptr, nullptr, RDW_INTERNALPAINT);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) << "internal paint";
  EXPECT_EQ(msg.hwnd, child);
}

TEST_F(Painting, WsClipSiblingsKeepsAWindowOffTheSiblingsAboveIt) {
  HWND top = MakeTopLevel(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND upper = MakeChild(top, 1, 0, 0, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  // Children created earlier stand higher, so this one lies below. The two overlap from (25,25) to
  // (50,50), which holds the probe at (30,30).
  HWND lower = MakeChild(top, 2, 25, 25, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  Colour(upper, kGreen);
  Colour(lower, kRed);
  Pump();
  // Only the lower window repaints. The upper one gets no chance to cover up a fill that ran into
  // it.
  InvalidateRect(lower, nullptr, FALSE);
  Pump();
  EXPECT_EQ(Pixel(top, 30, 30), Rgb(kGreen)) << "the upper sibling stays on top";
  EXPECT_EQ(Pixel(top, 60, 60), Rgb(kRed));
}

TEST_F(Painting, HiddenWindowsAreNotPaintedUntilShown) {
  HWND w = MakeTopLevel(0, 0, 50, 50, WS_POPUP);
  // The request made while hidden must not produce a WM_PAINT. Showing the window later must
  // produce exactly one.
  InvalidateRect(w, nullptr, TRUE);
  recorder().Clear();
  Pump();
  EXPECT_TRUE(recorder().MessagesOf(w, {WM_PAINT}).empty());
  ShowWindow(w, SW_SHOWNA);
  Pump();
  EXPECT_EQ(recorder().MessagesOf(w, {WM_PAINT}).size(), 1u);
}

TEST_F(Painting, ValidateRectRemovesPartOfTheUpdateRegion) {
  HWND w = MakeTopLevel(0, 0, 100, 100);
  Pump();
  InvalidateRect(w, nullptr, FALSE);
  RECT left_half{0, 0, 50, 100};
  // Taking x 0 to 50 out of a fully invalid window 100 wide leaves 50 to 100.
  ValidateRect(w, &left_half);
  RECT r;
  ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right, 100);
  ValidateRect(w, nullptr);
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
}

TEST_F(Painting, GrowingAWindowInvalidatesWhatItUncoversOrAllWithRedrawStyles) {
  struct Case {
    UINT class_style;
    LONG expected_left;
  };
  for (const Case c : {Case{0, 60}, Case{CS_HREDRAW | CS_VREDRAW, 0}}) {
    HWND w = MakeTopLevel(0, 0, 60, 60, WS_POPUP | WS_VISIBLE, c.class_style);
    // The paint from creation is finished first, so the update rectangle below comes from the
    // resize alone.
    Pump();
    SetWindowPos(w, nullptr, 0, 0, 100, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
    // Growing from 60 to 100 uncovers the strip that starts at x 60. With CS_HREDRAW a change of
    // width invalidates the whole client area, so the rectangle starts at 0.
    EXPECT_EQ(r.left, c.expected_left) << c.class_style;
    EXPECT_EQ(r.right, 100);
    DestroyWindow(w);
  }
}

TEST_F(Painting, TheBackendIsToldTheAreaThatWasPainted) {
  HWND w = MakeTopLevel(0, 0, 100, 100);
  Colour(w, kBlue);
  Pump();
  // The result is dropped on purpose: taking the bounds here keeps the first full paint out of the
  // ones checked below.
  headless::TakePresentedBounds(w);
  RECT part{20, 30, 40, 50};
  InvalidateRect(w, &part, FALSE);
  Pump();
  const RECT presented = headless::TakePresentedBounds(w);
  EXPECT_EQ(presented.left, 20);
  EXPECT_EQ(presented.top, 30);
  EXPECT_EQ(presented.right, 40);
  EXPECT_EQ(presented.bottom, 50);
  // This drawing happens outside WM_PAINT and without an invalid area.
  HDC dc = GetDC(w);
  RECT small{0, 0, 5, 5};
  FillRect(dc, &small, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(w, dc);
  EXPECT_EQ(Pixel(w, 2, 2), 0xFFFFFFu) << "GetDC drawing shows after ReleaseDC";
}

// Every WM_PAINT of a pass draws on the same surface; the desktop gets the window once,
// complete, when the loop moves on, whatever number of windows and DCs drew.
TEST_F(Painting, APassOfTheLoopPresentsEachTopLevelWindowOnce) {
  HWND top = MakeTopLevel(0, 0, 120, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND other = MakeTopLevel(200, 0, 50, 50);
  Colour(top, kBlue);
  Colour(other, kBlue);
  std::vector<HWND> children;
  for (int i = 0; i < 6; ++i) {
    // Six children, each 15 wide and 17 apart, start at x 10, 27 and so on up to 95. The last ends
    // at 110, inside the parent's 120.
    children.push_back(MakeChild(top, i + 1, 10 + 17 * i, 10, 15, 15));
    Colour(children.back(), kGreen);
  }
  Pump();
  // The counts are compared with these starting values, because the first paints have already
  // presented.
  const int top_before = headless::PresentCount(top);
  const int other_before = headless::PresentCount(other);
  for (HWND child : children) InvalidateRect(child, nullptr, FALSE);
  // The parent is invalidated only down to y 80, so its blue fill cannot cover the white corner
  // drawn at y 90.
  RECT upper{0, 0, 120, 80};
  InvalidateRect(top, &upper, FALSE);
  InvalidateRect(other, nullptr, FALSE);
  HDC dc = GetDC(top);  // drawing outside WM_PAINT joins the same present
  RECT corner{0, 90, 10, 100};
  FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(top, dc);
  EXPECT_EQ(headless::PresentCount(top), top_before) << "nothing goes out while drawing";
  MSG msg;
  int paints = 0;
  // The loop is written out to count the paints. Presenting is expected only once the loop has
  // moved past them.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    paints += msg.message == WM_PAINT;
    DispatchMessageW(&msg);
  }
  // Six children, their parent and the other window paint once each.
  EXPECT_EQ(paints, 8);
  EXPECT_EQ(headless::PresentCount(top), top_before + 1);
  EXPECT_EQ(headless::PresentCount(other), other_before + 1);
  EXPECT_EQ(Pixel(top, 5, 95), 0xFFFFFFu);
  EXPECT_EQ(Pixel(top, 10 + 17 * 5, 10), Rgb(kGreen));
  EXPECT_EQ(Pixel(top, 60, 60), Rgb(kBlue));
  // A pass with nothing drawn presents nothing.
  Pump();
  EXPECT_EQ(headless::PresentCount(top), top_before + 1);
}

// A window hidden before its loop moved on sends nothing: its last pixels were never meant
// to be seen.
TEST_F(Painting, DrawingOfAWindowHiddenBeforeThePassEndsIsNotPresented) {
  HWND w = MakeTopLevel(0, 0, 60, 60);
  Colour(w, kBlue);
  Pump();
  const int before = headless::PresentCount(w);
  HDC dc = GetDC(w);
  RECT all{0, 0, 60, 60};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(w, dc);
  // Hiding comes after the drawing is finished but before the loop runs, so there is a drawn
  // surface waiting to be presented.
  ShowWindow(w, SW_HIDE);
  Pump();
  EXPECT_EQ(headless::PresentCount(w), before);
}

TEST_F(Painting, WmPrintPaintsTheWindowAndItsChildrenIntoAnyDc) {
  HWND top = MakeTopLevel(0, 0, 40, 40, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = MakeChild(top, 1, 10, 10, 10, 10);
  struct Printer {
    // The window must have a colour: the stored value is taken minus one with no check for zero.
    static void Fill(HWND h, HDC dc) {
      HBRUSH brush =
          CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(h, GWLP_USERDATA) - 1));
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
    }
  };
  Colour(top, kBlue);
  Colour(child, kGreen);
  // The default WM_PRINT handling asks each window for its client area with WM_PRINTCLIENT,
  // passing the target DC in wParam. The hook draws into that DC and needs no BeginPaint.
  recorder().hook = [](HWND h, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_PRINTCLIENT) return false;
    Printer::Fill(h, reinterpret_cast<HDC>(w));
    *r = 0;
    return true;
  };
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(top, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_CHILDREN);
  // GetPixel returns a COLORREF, so it is compared without going through Rgb.
  EXPECT_EQ(GetPixel(memory, 5, 5), kBlue);
  EXPECT_EQ(GetPixel(memory, 15, 15), kGreen);
  // The bitmap has to be selected out of the DC before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

TEST_F(Painting, AFilledWindowReadsBackAndWritesAsPng) {
  HWND w = MakeTopLevel(10, 10, 24, 16);
  Colour(w, kRed);
  Pump();
  headless::Picture picture;
  ASSERT_TRUE(headless::ReadPixels(w, &picture));
  ASSERT_EQ(picture.width, 24);
  ASSERT_EQ(picture.height, 16);
  for (std::uint32_t p : picture.pixels) ASSERT_EQ(p & 0xFFFFFF, Rgb(kRed));

  // The thread id in the name keeps test runs going on at the same time from writing to one file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("window-readback-" + std::to_string(GetCurrentThreadId()) + ".png");
  ASSERT_TRUE(headless::WritePng(w, path.string()));
  // The simplified libpng API needs the version set before reading begins. The format is chosen
  // between begin and finish, since it decides the byte layout and the buffer size: 24 by 16
  // pixels of 3 bytes make 1152.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 24u);
  EXPECT_EQ(image.height, 16u);
  EXPECT_EQ(rgb[0], GetRValue(kRed));
  EXPECT_EQ(rgb[1], GetGValue(kRed));
  EXPECT_EQ(rgb[2], GetBValue(kRed));
  std::filesystem::remove(path);
  EXPECT_FALSE(headless::WritePng(nullptr, path.string()));
}

TEST_F(Painting, ChildFramesArePaintedOutsideTheClientArea) {
  HWND top = MakeTopLevel(0, 0, 60, 60, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  // WS_BORDER takes one pixel on each side of the 20 by 20 window. The frame runs along 10 and 29,
  // the client area covers 11 to 28, and x 30 belongs to the parent again.
  HWND framed = CreateWindowExW(0, RecordingClass(), u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10,
                                20, 20, top, nullptr, nullptr, nullptr);
  Colour(top, kBlue);
  Colour(framed, kGreen);
  Pump();
  EXPECT_EQ(Pixel(top, 10, 10), Rgb(GetSysColor(COLOR_WINDOWFRAME)));
  EXPECT_EQ(Pixel(top, 29, 20), Rgb(GetSysColor(COLOR_WINDOWFRAME)));
  EXPECT_EQ(Pixel(top, 11, 11), Rgb(kGreen));
  EXPECT_EQ(Pixel(top, 30, 20), Rgb(kBlue));
}

TEST_F(Painting, ADcKeptAcrossAMoveDrawsWhereTheWindowIsNow) {
  HWND top = MakeTopLevel(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = MakeChild(top, 1, 0, 0, 20, 20);
  Colour(top, kBlue);
  Pump();
  // The DC is fetched before the move and used after it. The child has no colour, so its own
  // WM_PAINT draws nothing that could confuse the checks.
  HDC dc = GetDC(child);
  SetWindowPos(child, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  RECT all{0, 0, 20, 20};
  // The rectangle is in client coordinates, so it must land at (50,50) in the parent, the child's
  // new place.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(child, dc);
  EXPECT_EQ(Pixel(top, 55, 55), 0xFFFFFFu);
  EXPECT_NE(Pixel(top, 5, 5), 0xFFFFFFu) << "not where the window was";
  dc = GetDC(child);
  ShowWindow(child, SW_HIDE);
  // Black would replace the white left at (55,55) if the DC still drew after the child was hidden.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(child, dc);
  EXPECT_EQ(Pixel(top, 55, 55), 0xFFFFFFu) << "a hidden window draws nothing";
}

}  // namespace
}  // namespace window_tests
