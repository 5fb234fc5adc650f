// Top-level windows as the desktop sees them: title, class, decorations, types and states,
// shape, show states, geometry, the work area, the icon and the close request.
// gtest before Xlib: Xlib's macros (None, Bool) clash with gtest's names.
#include "x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>

namespace x11test {
namespace {

// The same title in two encodings, to be changed together: the UTF-16 form goes into the window
// API, the UTF-8 form finds the X window and is compared with its properties. The characters
// outside ASCII make a wrong conversion show.
const std::u16string kTitle = u"Qelmor口令安全在线验证工具";
const std::string kTitleUtf8 = "Qelmor口令安全在线验证工具";

bool Contains(const std::vector<Atom>& atoms, Atom atom) {
  return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

class WindowPropertiesTest : public X11Test {};

// Creates and renames the window through the window API, and reads the result back through Peer as
// X properties, the way a window manager or another client would see it.
TEST_F(WindowPropertiesTest, FramelessPopupMapsWithTitleClassAndNoDecorations) {
  HWND hwnd = Probe(kTitle);
  ASSERT_TRUE(hwnd);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  Peer peer;
  Window w = XWindowOf(peer, kTitleUtf8);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(PumpUntil([&] { return peer.Viewable(w); }));

  // WM_NAME holds the same title for clients that read only the old name.
  XTextProperty name{};
  ASSERT_TRUE(XGetWMName(peer.display(), w, &name));
  char** list = nullptr;
  int count = 0;
  // A negative result is an error, while a positive one counts characters that could not be
  // converted. Those pass here and are caught by the string comparison below.
  ASSERT_GE(Xutf8TextPropertyToTextList(peer.display(), &name, &list, &count), Success);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::string(list[0]), kTitleUtf8);
  // Xlib allocated both the list and the property value, and each has its own release call.
  XFreeStringList(list);
  XFree(name.value);

  // WM_CLASS names the program, whatever the window class: the same in every run.
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(peer.display(), w, &hint));
  EXPECT_STREQ(hint.res_name, "x11_conformance_tests");
  EXPECT_STREQ(hint.res_class, "X11_conformance_tests");
  XFree(hint.res_name);
  XFree(hint.res_class);
  // WM_CLIENT_MACHINE goes with _NET_WM_PID.
  char host[256] = {};
  // The last byte of the zeroed buffer is left alone, because a host name that is cut short need
  // not come with a terminating zero.
  gethostname(host, sizeof host - 1);
  XTextProperty machine{};
  ASSERT_TRUE(XGetWMClientMachine(peer.display(), w, &machine));
  // The property carries its own length, so the string is built from nitems rather than up to a
  // zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.value), machine.nitems), host);
  XFree(machine.value);
  // No sizing border: the size is fixed for the desktop.
  XSizeHints size{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(peer.display(), w, &size, &supplied));
  // Both flags must be set, since a limit without its flag means nothing to the window manager.
  // With a minimum and a maximum equal to the window's 300 x 200, no resizing is left.
  EXPECT_EQ(size.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(size.min_width, 300);
  EXPECT_EQ(size.max_height, 200);

  const std::vector<long> motif = peer.Cardinals(w, "_MOTIF_WM_HINTS");
  // The fields begin with flags, functions and decorations, so three values must be there before
  // motif[2] is read.
  ASSERT_GE(motif.size(), 3u);
  EXPECT_EQ(motif[0] & 2, 2);  // decorations given
  EXPECT_EQ(motif[2], 0);      // none

  const std::vector<long> pid = peer.Cardinals(w, "_NET_WM_PID");
  ASSERT_EQ(pid.size(), 1u);
  EXPECT_EQ(pid[0], getpid());
  // A window manager sends a polite close message only to windows that list this protocol; for
  // others it may cut the whole connection.
  EXPECT_TRUE(Contains(peer.AtomList(w, "WM_PROTOCOLS"), peer.Intern("WM_DELETE_WINDOW")));

  int x, y, width, height;
  ASSERT_TRUE(peer.Geometry(w, &x, &y, &width, &height));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);

  // A new title reaches both names.
  SetWindowTextW(hwnd, u"renamed 窗口");
  PumpFor(20);
  EXPECT_EQ(peer.Utf8Property(w, "_NET_WM_NAME"), "renamed 窗口");
}

// Which desktop treatment each kind of top-level window gets.
TEST_F(WindowPropertiesTest, StylesBecomeWindowTypesStatesAndOverrideRedirect) {
  struct Case {
    const char16_t* title;
    DWORD style;
    DWORD ex_style;
    bool owned;
    const char* type;
    bool above;
    bool skip_taskbar;
    bool override_redirect;
  };
  // The owner must exist before the table is walked, as the rows marked owned pass its handle on.
  // It is never shown.
  HWND owner = Probe(u"owner window");
  // The second and third rows have the same extended styles. With a caption and no owner the
  // window stays managed as a utility; without a caption and with an owner it becomes a menu-like
  // window that bypasses the window manager. The last row shows that an owner alone does not cause
  // this.
  const Case cases[] = {
      {u"plain popup", WS_POPUP, WS_EX_APPWINDOW, false, "_NET_WM_WINDOW_TYPE_NORMAL", false, false,
       false},
      {u"topmost tool", WS_POPUP | WS_CAPTION, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, false,
       "_NET_WM_WINDOW_TYPE_UTILITY", true, true, false},
      {u"owned tooltip-like", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, true,
       "_NET_WM_WINDOW_TYPE_POPUP_MENU", true, true, true},
      {u"captioned dialog", WS_POPUP | WS_CAPTION, 0, true, "_NET_WM_WINDOW_TYPE_NORMAL", false,
       false, false},
  };
  Peer peer;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.owned ? " owned" : ""));
    ProbeOptions options;
    options.style = c.style;
    options.ex_style = c.ex_style;
    options.owner = c.owned ? owner : nullptr;
    HWND hwnd = Probe(c.title, options);
    ASSERT_TRUE(hwnd);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    std::u16string title = c.title;
    // Each UTF-16 unit is narrowed to one char, which is right only for ASCII, so the titles in
    // the table have to stay ASCII.
    Window w = XWindowOf(peer, std::string(title.begin(), title.end()));
    ASSERT_NE(w, 0u);
    const std::vector<Atom> type = peer.AtomList(w, "_NET_WM_WINDOW_TYPE");
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(type[0], peer.Intern(c.type));
    const std::vector<Atom> states = peer.AtomList(w, "_NET_WM_STATE");
    // Comparing with the expected flag tests both directions: a state that is present without
    // being wanted fails as well.
    EXPECT_EQ(Contains(states, peer.Intern("_NET_WM_STATE_ABOVE")), c.above);
    EXPECT_EQ(Contains(states, peer.Intern("_NET_WM_STATE_SKIP_TASKBAR")), c.skip_taskbar);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(peer.display(), w, &attributes));
    EXPECT_EQ(attributes.override_redirect != 0, c.override_redirect);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(peer.display(), w, &hint));
    EXPECT_STREQ(hint.res_class, "X11_conformance_tests");
    XFree(hint.res_name);
    XFree(hint.res_class);
    Window transient = 0;
    // The call returns zero when the hint is absent, so owned windows must have it and the others
    // must not.
    EXPECT_EQ(XGetTransientForHint(peer.display(), w, &transient) != 0, c.owned);
  }
}

TEST_F(WindowPropertiesTest, WindowRegionBecomesTheBoundingShape) {
  HWND hwnd = Probe(u"rounded window");
  ShowWindow(hwnd, SW_SHOW);
  // Windows leaves the last column and row out of a rounded region, hence 301 x 201 for a 300 x
  // 200 window. The 40 x 40 ellipse rounds each corner with a radius of 20.
  HRGN round = CreateRoundRectRgn(0, 0, 301, 201, 40, 40);
  // After a successful call the window owns the region, so the test neither uses nor deletes it
  // again.
  ASSERT_TRUE(SetWindowRgn(hwnd, round, TRUE));
  Peer peer;
  Window w = XWindowOf(peer, "rounded window");
  ASSERT_NE(w, 0u);
  PumpFor(30);
  std::vector<XRectangle> shape = peer.Shape(w);
  ASSERT_GT(shape.size(), 1u);  // a rounded outline needs many bands
  // Two opposite corners are cut away, while the centre and the middles of the top and left edges
  // remain: the outline is rounded but still reaches the window's edges.
  EXPECT_FALSE(ShapeHolds(shape, 0, 0));
  EXPECT_FALSE(ShapeHolds(shape, 299, 199));
  EXPECT_TRUE(ShapeHolds(shape, 150, 100));
  EXPECT_TRUE(ShapeHolds(shape, 150, 0));
  EXPECT_TRUE(ShapeHolds(shape, 0, 100));

  // No region: the whole rectangle again.
  SetWindowRgn(hwnd, nullptr, TRUE);
  PumpFor(30);
  shape = peer.Shape(w);
  ASSERT_EQ(shape.size(), 1u);
  EXPECT_EQ(shape[0].width, 300);
  EXPECT_EQ(shape[0].height, 200);
}

TEST_F(WindowPropertiesTest, ShowStatesMapUnmapAndMaximiseToTheWorkArea) {
  Peer peer;
  // A panel-less desktop that announces a work area above a 40-pixel strip.
  const long area[4] = {0, 0, 1280, 760};
  // Xlib takes 32-bit property items as an array of long, even where long has 64 bits, so the
  // array must not be made of 32-bit integers.
  XChangeProperty(peer.display(), peer.root(), peer.Intern("_NET_WORKAREA"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
  XSync(peer.display(), False);
  HWND hwnd = Probe(u"state window");
  Window w = XWindowOf(peer, "state window");
  ASSERT_NE(w, 0u);
  EXPECT_FALSE(peer.Viewable(w));
  ShowWindow(hwnd, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return peer.Viewable(w); }));

  PumpFor(30);  // the root's property change arrives
  ShowWindow(hwnd, SW_MAXIMIZE);
  int x, y, width, height;
  // The X window changes size some time after the call, so the test waits for the new width; the
  // other values come from the same Geometry call. The height is the 800-pixel screen less the
  // 40-pixel strip.
  ASSERT_TRUE(
      PumpUntil([&] { return peer.Geometry(w, &x, &y, &width, &height) && width == 1280; }));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(height, 760);
  const std::vector<Atom> states = peer.AtomList(w, "_NET_WM_STATE");
  EXPECT_TRUE(Contains(states, peer.Intern("_NET_WM_STATE_MAXIMIZED_VERT")));
  EXPECT_TRUE(Contains(states, peer.Intern("_NET_WM_STATE_MAXIMIZED_HORZ")));

  ShowWindow(hwnd, SW_RESTORE);
  ASSERT_TRUE(PumpUntil([&] { return peer.Geometry(w, &x, &y, &width, &height) && width == 300; }));
  EXPECT_EQ(x, 100);
  EXPECT_FALSE(
      Contains(peer.AtomList(w, "_NET_WM_STATE"), peer.Intern("_NET_WM_STATE_MAXIMIZED_VERT")));

  // Without a window manager a minimised window leaves the screen.
  ShowWindow(hwnd, SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return !peer.Viewable(w); }));
  EXPECT_TRUE(IsIconic(hwnd));
  ShowWindow(hwnd, SW_RESTORE);
  ASSERT_TRUE(PumpUntil([&] { return peer.Viewable(w); }));
  ShowWindow(hwnd, SW_HIDE);
  ASSERT_TRUE(PumpUntil([&] { return !peer.Viewable(w); }));
  // The root window outlives this test's window, so the property is removed lest a later test on
  // the same server inherit the work area.
  XDeleteProperty(peer.display(), peer.root(), peer.Intern("_NET_WORKAREA"));
  XSync(peer.display(), False);
}

TEST_F(WindowPropertiesTest, SmallIconBecomesNetWmIcon) {
  HWND hwnd = Probe(u"icon window");
  std::vector<std::uint32_t> pixels(std::size_t{16} * 16, 0xFFFF0000u);
  ICONINFO info{};
  info.fIcon = TRUE;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 16;
  // A negative height makes the bitmap top-down. Rows of 16 pixels at 32 bits need no padding, so
  // one copy of 256 values fills it all.
  bmi.bmiHeader.biHeight = -16;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(color);
  std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
  info.hbmColor = color;
  info.hbmMask = CreateBitmap(16, 16, 1, 1, nullptr);
  HICON icon = CreateIconIndirect(&info);
  ASSERT_TRUE(icon);
  // The message does not hand the icon over: the test still owns it and destroys it below, after
  // the window that uses it.
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  Peer peer;
  Window w = XWindowOf(peer, "icon window");
  ASSERT_NE(w, 0u);
  const std::vector<long> data = peer.Cardinals(w, "_NET_WM_ICON");
  // The property holds width, height and then one value per pixel: 2 + 256 = 258 for this icon.
  ASSERT_EQ(data.size(), 2u + 16 * 16);
  EXPECT_EQ(data[0], 16);
  EXPECT_EQ(data[1], 16);
  // The mask drops the alpha byte, and also the upper bits that a 64-bit long gains when a 32-bit
  // value with its top bit set is sign-extended.
  EXPECT_EQ(static_cast<unsigned long>(data[2]) & 0xFFFFFF, 0xFF0000u);
  DestroyWindow(hwnd);
  DestroyIcon(icon);
  // The icon was built from copies of the two bitmaps, so they are still the test's to delete.
  DeleteObject(color);
  DeleteObject(info.hbmMask);
}

TEST_F(WindowPropertiesTest, CloseRequestArrivesAsSystemCommandThenClose) {
  HWND hwnd = Probe(u"closing window");
  ShowWindow(hwnd, SW_SHOW);
  Peer peer;
  Window w = XWindowOf(peer, "closing window");
  ASSERT_NE(w, 0u);
  peer.RequestClose(w);
  // The window disappears only at the end of the chain, when the system command has led to the
  // close message and that to destruction, so all three are logged by then.
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
  const auto order = Filtered({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
  // Exactly three entries: a step that is missing or comes twice fails before the indexing below.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0],
            std::make_pair(static_cast<UINT>(WM_SYSCOMMAND), static_cast<WPARAM>(SC_CLOSE)));
  EXPECT_EQ(order[1].first, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(order[2].first, static_cast<UINT>(WM_DESTROY));
}

}  // namespace
}  // namespace x11test

namespace x11test {
namespace {

// The work area is the current desktop's _NET_WORKAREA rectangle; anything unusable there
// falls back to the first rectangle or the whole screen.
TEST_F(WindowPropertiesTest, WorkAreaFollowsTheRootProperties) {
  // The areas are x, y, width and height, four values per desktop, while expected is left, top,
  // right and bottom. So {0, 30, 1280, 740} gives a bottom of 30 + 740 = 770.
  struct Case {
    const char* name;
    std::vector<long> areas;
    long current_desktop;  // -2: no property
    RECT expected;
  };
  // Desktop 1 uses values 4 to 7: 10 + 600 = 610 and 20 + 400 = 420. Desktop 5 would need values
  // 20 to 23 of a list of four, so the first rectangle counts. Four times 0x7FFFFFFF does not fit
  // in 32 bits, which that row puts to the test. The negative and huge rows have rectangles of
  // their own, so a result left from the row before cannot match.
  const Case cases[] = {
      {"one desktop", {0, 30, 1280, 740}, -2, {0, 30, 1280, 770}},
      {"second desktop current", {0, 0, 1280, 760, 10, 20, 600, 400}, 1, {10, 20, 610, 420}},
      {"current desktop without a rectangle", {0, 0, 1280, 760}, 5, {0, 0, 1280, 760}},
      {"negative desktop number", {0, 0, 1000, 700}, -1, {0, 0, 1000, 700}},
      {"huge desktop number", {0, 0, 900, 600}, 0x7FFFFFFF, {0, 0, 900, 600}},
      {"empty rectangle", {0, 0, 0, 0}, -2, {0, 0, 1280, 800}},
      {"too short", {0, 0, 640}, -2, {0, 0, 1280, 800}},
  };
  Probe(u"work area window");  // opens the backend
  Peer peer;
  const Atom workarea = peer.Intern("_NET_WORKAREA"), current = peer.Intern("_NET_CURRENT_DESKTOP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.current_desktop == -2) {
      // The row before may have left a desktop number on the root window, so its absence has to be
      // made.
      XDeleteProperty(peer.display(), peer.root(), current);
    } else {
      XChangeProperty(peer.display(), peer.root(), current, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&c.current_desktop), 1);
    }
    XChangeProperty(peer.display(), peer.root(), workarea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(c.areas.data()),
                    static_cast<int>(c.areas.size()));
    XSync(peer.display(), False);
    RECT work{};
    // XSync only ensures that the server has the change; the program may learn of it later, so the
    // question is repeated while events are pumped. The message prints the last answer.
    EXPECT_TRUE(PumpUntil(
        [&] {
          SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
          return EqualRect(&work, &c.expected);
        },
        1000))
        << work.left << "," << work.top << "," << work.right << "," << work.bottom;
  }
  XDeleteProperty(peer.display(), peer.root(), workarea);
  XDeleteProperty(peer.display(), peer.root(), current);
  XSync(peer.display(), False);
}

// A screen reader may listen when the desktop announces an accessibility bus on the root
// window or the environment names one; NO_AT_BRIDGE=1 says no whatever is announced.
TEST_F(WindowPropertiesTest, ScreenReaderFollowsTheAnnouncedAccessibilityBus) {
  Peer peer;
  const Atom announced = XInternAtom(peer.display(), "AT_SPI_BUS", False);
  const Window root = DefaultRootWindow(peer.display());
  const auto screen_reader = [] {
    // Starts as TRUE so that a call which succeeds without writing an answer fails the checks that
    // expect FALSE.
    BOOL on = TRUE;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETSCREENREADER, 0, &on, 0));
    return on == TRUE;
  };
  // The variables may be inherited from the desktop that runs the tests; clearing them makes the
  // first answer depend on the root window alone.
  unsetenv("AT_SPI_BUS_ADDRESS");
  unsetenv("NO_AT_BRIDGE");
  XDeleteProperty(peer.display(), root, announced);
  XSync(peer.display(), False);
  EXPECT_FALSE(screen_reader());
  // Nothing listens at this path: the announcement by itself is expected to turn the answer to
  // yes.
  const char address[] = "unix:path=/nonexistent/bus";
  XChangeProperty(peer.display(), root, announced, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(address), sizeof address - 1);
  XSync(peer.display(), False);
  EXPECT_TRUE(screen_reader());
  // The property is still in place here, so a no can come only from the variable.
  setenv("NO_AT_BRIDGE", "1", 1);
  EXPECT_FALSE(screen_reader());
  unsetenv("NO_AT_BRIDGE");
  // The announcement is withdrawn before the last check, so that yes must then come from the
  // environment variable alone.
  XDeleteProperty(peer.display(), root, announced);
  XSync(peer.display(), False);
  setenv("AT_SPI_BUS_ADDRESS", address, 1);
  EXPECT_TRUE(screen_reader());
  unsetenv("AT_SPI_BUS_ADDRESS");
}

}  // namespace
}  // namespace x11test
