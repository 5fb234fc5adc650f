// The WTL/ATL stand-ins: window implementations, class registration, message maps with
// handled flags, chaining, reflection, subclassing and the module object.
#include <win32/atl.h>

#include "window_test_support.h"

namespace window_tests {
namespace {

class AtlStandIns : public WindowTest {};

// Shared by the handlers of Plain, its chained base and its member, so one list shows the order in
// which they ran. Tests clear it first, because it outlives each of them.
std::vector<std::string> journal;

// Not a window itself: it only supplies a message map that Plain falls through to when its own
// entries leave a message unhandled.
class ChainedBase {
 public:
  BEGIN_MSG_MAP(ChainedBase)
  MESSAGE_HANDLER(WM_USER, OnUser)
  MESSAGE_HANDLER(WM_USER + 1, OnUser)
  END_MSG_MAP()
  LRESULT OnUser(UINT m, WPARAM, LPARAM, BOOL&) {
    // Both entries of the map share this handler, so the offset from WM_USER records which message
    // arrived.
    journal.push_back("base " + std::to_string(m - WM_USER));
    return 20;
  }
  virtual ~ChainedBase() = default;
};

// A map held in a data member, reached last in Plain's map, after its own entries and the chained
// base have passed.
class Member {
 public:
  BEGIN_MSG_MAP(Member)
  MESSAGE_HANDLER(WM_USER + 2, OnUser)
  END_MSG_MAP()
  LRESULT OnUser(UINT, WPARAM, LPARAM, BOOL&) {
    journal.emplace_back("member");
    return 30;
  }
};

// The order of the map is what the tests rely on: own entries first, then ChainedBase, then the
// member. A handler ends the search unless it clears its handled flag, in which case its return
// value is dropped and the next match decides the result.
class Plain : public CWindowImpl<Plain>, public ChainedBase {
 public:
  BEGIN_MSG_MAP(Plain)
  MESSAGE_HANDLER(WM_CREATE, OnCreate)
  MESSAGE_HANDLER(WM_USER, OnUser)
  MESSAGE_RANGE_HANDLER(WM_USER + 10, WM_USER + 19, OnRange)
  MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
  COMMAND_ID_HANDLER(77, OnCommand77)
  NOTIFY_HANDLER(5, 99, OnNotify)
  CHAIN_MSG_MAP(ChainedBase)
  CHAIN_MSG_MAP_MEMBER(member)
  END_MSG_MAP()

  LRESULT OnCreate(UINT, WPARAM, LPARAM l, BOOL& handled) {
    journal.emplace_back("create");
    // Keeps the pointer given as the last argument of Create, which reaches WM_CREATE through the
    // CREATESTRUCT.
    create_param = reinterpret_cast<LPCREATESTRUCT>(l)->lpCreateParams;
    handled = FALSE;  // default processing too
    return 0;
  }
  LRESULT OnUser(UINT, WPARAM w, LPARAM, BOOL& handled) {
    journal.emplace_back("derived");
    // With wParam 1 the sender gets 10 from here; with 0 the search goes on and the sender gets 20
    // from ChainedBase.
    handled = w != 0;  // not handled: the chained base answers
    return 10;
  }
  // Returns the offset, so the result shows which message of the range came in.
  LRESULT OnRange(UINT m, WPARAM, LPARAM, BOOL&) { return static_cast<LRESULT>(m - WM_USER); }
  LRESULT OnSetText(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The flag lets a test choose whether the text goes on to default processing, which is what
    // stores it.
    handled = block_text;
    return TRUE;
  }
  LRESULT OnCommand77(WORD code, WORD id, HWND control, BOOL&) {
    journal.push_back("command " + std::to_string(code) + " " + std::to_string(id) +
                      (control ? " control" : ""));
    return 0;
  }
  LRESULT OnNotify(int id, LPNMHDR header, BOOL&) {
    journal.push_back("notify " + std::to_string(id) + " " + std::to_string(header->code));
    return 5;
  }
  // Keeps the handle because m_hWnd is already null when the test looks after destruction.
  void OnFinalMessage(HWND hwnd) override { final_hwnd = hwnd; }

  Member member;
  bool block_text = false;
  LPVOID create_param = nullptr;
  HWND final_hwnd = nullptr;
};

TEST_F(AtlStandIns, CWindowImplRegistersAGeneratedClassAndServesTheMessageMap) {
  journal.clear();
  Plain plain;
  int marker = 0;
  // 100 by 50; a popup without a border has a client area of the same size, which is checked
  // below.
  RECT r{10, 10, 110, 60};
  HWND hwnd = plain.Create(nullptr, r, u"plain", WS_POPUP, 0, 0, &marker);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(plain.m_hWnd, hwnd);
  EXPECT_EQ(plain.create_param, &marker);
  EXPECT_EQ(journal, (std::vector<std::string>{"create"}));
  WCHAR name[64];
  GetClassNameW(hwnd, name, 64);
  // Searching backwards from position 0 can only match at the start, so this tests for the prefix.
  // The rest of the generated name isn't fixed.
  EXPECT_EQ(std::u16string(name).rfind(u"checkpass:wnd:", 0), 0u);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExW(nullptr, name, &info));
  EXPECT_EQ(info.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
  // A system colour used as a class brush is stored as its index plus one, so that index 0 differs
  // from no brush.
  EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  EXPECT_EQ(info.hCursor, LoadCursorW(nullptr, IDC_ARROW));
  CRect client;
  plain.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 100);
  EXPECT_EQ(client.Height(), 50);

  // The first window is still alive, so this creation has to reuse the class that is already
  // registered.
  Plain second;
  ASSERT_NE(second.Create(nullptr, nullptr, u"", WS_POPUP), nullptr);
  GetClassNameW(second.m_hWnd, name, 64);
  WCHAR first_name[64];
  GetClassNameW(hwnd, first_name, 64);
  EXPECT_EQ(std::u16string(name), std::u16string(first_name)) << "one class per implementation";

  plain.DestroyWindow();
  EXPECT_EQ(plain.final_hwnd, hwnd);
  EXPECT_EQ(plain.m_hWnd, nullptr);
}

TEST_F(AtlStandIns, MessageMapsStopAtAHandledEntryAndChainOtherwise) {
  journal.clear();
  Plain plain;
  ASSERT_NE(plain.Create(nullptr, nullptr, u"", WS_POPUP), nullptr);
  // Drops the "create" entry logged while the window was made.
  journal.clear();
  EXPECT_EQ(plain.SendMessage(WM_USER, 1), 10);
  EXPECT_EQ(plain.SendMessage(WM_USER, 0), 20);
  EXPECT_EQ(plain.SendMessage(WM_USER + 1), 20);
  EXPECT_EQ(plain.SendMessage(WM_USER + 2), 30);
  EXPECT_EQ(plain.SendMessage(WM_USER + 15), 15);
  // Sending WM_USER with 1 logs one "derived"; sending it with 0 logs "derived" and then "base 0".
  // The range handler logs nothing, so the message at offset 15 leaves no entry.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"derived", "derived", "base 0", "base 1", "member"}));

  plain.block_text = true;
  plain.SetWindowText(u"blocked");
  EXPECT_EQ(plain.GetWindowTextLength(), 0) << "a handled WM_SETTEXT skips DefWindowProcW";
  plain.block_text = false;
  plain.SetWindowText(u"kept");
  EXPECT_EQ(plain.GetWindowTextString(), u"kept");

  journal.clear();
  // The id is in the low word and the notification code in the high word. With no control handle
  // in lParam, the entry has no " control" ending.
  plain.SendMessage(WM_COMMAND, MAKEWPARAM(77, 3), 0);
  NMHDR header{plain.m_hWnd, 5, 99};
  EXPECT_EQ(plain.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header)), 5);
  // The entry matches on id and code together, so changing the code alone sends the message to
  // default processing, which returns 0 and logs nothing.
  header.code = 98;
  EXPECT_EQ(plain.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header)), 0);
  EXPECT_EQ(journal, (std::vector<std::string>{"command 3 77", "notify 5 99"}));
}

// The handlers here receive unpacked parameters and have no handled argument. They call
// SetMsgHandled(FALSE) to pass a message on, which works only while that message is being
// dispatched. WM_SIZE has two entries, so the second runs only because the first passes the
// message on.
class Cracked : public CWindowImpl<Cracked> {
 public:
  DECLARE_WND_CLASS_EX(u"Atl.Cracked", CS_DBLCLKS, COLOR_BTNFACE)
  BEGIN_MSG_MAP_EX(Cracked)
  MSG_WM_SIZE(OnSize)
  MSG_WM_SIZE(OnSizeAgain)
  MSG_WM_LBUTTONDOWN(OnLButtonDown)
  MSG_WM_SETCURSOR(OnSetCursor)
  MSG_WM_COMMAND(OnCommand)
  MSG_WM_KEYDOWN(OnKeyDown)
  MSG_WM_SYSCOMMAND(OnSysCommand)
  MSG_WM_ERASEBKGND(OnEraseBkgnd)
  END_MSG_MAP()

  void OnSize(UINT type, CSize size) {
    sizes.push_back(size);
    size_types.push_back(type);
    SetMsgHandled(FALSE);
  }
  // Sends a click from inside the size message. The click's handler clears the flag too, so the
  // flag must be kept per message and restored when the nested one returns.
  void OnSizeAgain(UINT, CSize) {
    ++second_size_handler;
    // A nested message does not disturb this message's flag.
    SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
  }
  void OnLButtonDown(UINT button_keys, CPoint point) {
    clicks.push_back(point);
    click_keys = button_keys;
    SetMsgHandled(FALSE);
  }
  // The window arrives as a CWindow and is stored as its bare handle, so the test can compare it
  // with m_hWnd.
  BOOL OnSetCursor(CWindow window, UINT hit, UINT message) {
    cursor_window = window;
    cursor_hit = hit;
    cursor_message = message;
    return TRUE;
  }
  void OnCommand(UINT code, int id, CWindow control) {
    commands.push_back(id);
    command_code = code;
    command_control = control;
  }
  void OnKeyDown(UINT key, UINT repeat, UINT flags) {
    keys.push_back(key);
    key_repeat = repeat;
    key_flags = flags;
  }
  void OnSysCommand(UINT command, CPoint) {
    // The low four bits of a system command are reserved for the system and masked before
    // comparing: 0xF063 would still count as SC_CLOSE, 0xF060. Only closing is swallowed; other
    // commands go on to default processing.
    if ((command & 0xFFF0) != SC_CLOSE) SetMsgHandled(FALSE);
  }
  BOOL OnEraseBkgnd(HDC) { return TRUE; }

  std::vector<CSize> sizes;
  std::vector<UINT> size_types;
  int second_size_handler = 0;
  std::vector<CPoint> clicks;
  UINT click_keys = 0;
  HWND cursor_window = nullptr;
  UINT cursor_hit = 0, cursor_message = 0;
  std::vector<int> commands;
  UINT command_code = 0;
  HWND command_control = nullptr;
  std::vector<UINT> keys;
  UINT key_repeat = 0, key_flags = 0;
};

TEST_F(AtlStandIns, CrackedHandlersUnpackTheirParametersAndUseTheHandledFlag) {
  Cracked cracked;
  ASSERT_NE(cracked.Create(nullptr, CRect(0, 0, 80, 60), u"", WS_POPUP), nullptr);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExW(nullptr, u"Atl.Cracked", &info));
  EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

  // Creating the window may already have sent size messages, so the records are emptied before the
  // resize that is counted.
  cracked.sizes.clear();
  cracked.second_size_handler = 0;
  cracked.clicks.clear();
  cracked.SetWindowPos(nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(cracked.sizes.size(), 1u);
  EXPECT_EQ(cracked.sizes[0], CSize(120, 90));
  EXPECT_EQ(cracked.size_types[0], static_cast<UINT>(SIZE_RESTORED));
  EXPECT_EQ(cracked.second_size_handler, 1) << "SetMsgHandled(FALSE) let the next entry run";
  // The single click is the nested one sent by OnSizeAgain, which also shows that its coordinates
  // were unpacked.
  ASSERT_EQ(cracked.clicks.size(), 1u);
  EXPECT_EQ(cracked.clicks[0], CPoint(3, 4));
  EXPECT_EQ(cracked.click_keys, static_cast<UINT>(MK_LBUTTON));

  EXPECT_EQ(cracked.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(cracked.m_hWnd),
                                MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(cracked.cursor_window, cracked.m_hWnd);
  EXPECT_EQ(cracked.cursor_hit, static_cast<UINT>(HTCLIENT));
  EXPECT_EQ(cracked.cursor_message, static_cast<UINT>(WM_MOUSEMOVE));

  // Low word 42 is the id, high word 7 the code, and lParam the control's handle.
  cracked.SendMessage(WM_COMMAND, MAKEWPARAM(42, 7), reinterpret_cast<LPARAM>(cracked.m_hWnd));
  EXPECT_EQ(cracked.commands, (std::vector<int>{42}));
  EXPECT_EQ(cracked.command_code, 7u);
  EXPECT_EQ(cracked.command_control, cracked.m_hWnd);

  // The low word of lParam is the repeat count, here 1, and the high word, 0x001C, arrives as the
  // flags.
  cracked.SendMessage(WM_KEYDOWN, VK_RETURN, 0x001C0001);
  EXPECT_EQ(cracked.keys, (std::vector<UINT>{VK_RETURN}));
  EXPECT_EQ(cracked.key_repeat, 1u);
  EXPECT_EQ(cracked.key_flags, 0x1Cu);

  cracked.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(cracked.IsWindow()) << "handled SC_CLOSE skips default processing";
  cracked.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(cracked.IsIconic()) << "unhandled commands reach DefWindowProcW";
  cracked.DestroyWindow();
}

// Handles WM_USER itself and sends notifications from child controls back to the control they came
// from, whose answer becomes the parent's result.
class ReflectingParent : public CWindowImpl<ReflectingParent> {
 public:
  BEGIN_MSG_MAP(ReflectingParent)
  MESSAGE_HANDLER(WM_USER, OnUser)
  REFLECT_NOTIFICATIONS()
  END_MSG_MAP()
  LRESULT OnUser(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
};

// Reflected messages arrive under OCM_ numbers, so they can't be mistaken for a WM_COMMAND or
// WM_NOTIFY sent by this window's own children. Those without an entry go to the default
// reflection handler.
class ReflectedChild : public CWindowImpl<ReflectedChild> {
 public:
  BEGIN_MSG_MAP(ReflectedChild)
  MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
  MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
  DEFAULT_REFLECTION_HANDLER()
  END_MSG_MAP()
  LRESULT OnReflectedCommand(UINT, WPARAM w, LPARAM, BOOL&) {
    reflected.push_back("command " + std::to_string(LOWORD(w)));
    return 0;
  }
  LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM l, BOOL&) {
    reflected.push_back("notify " +
                        std::to_string(static_cast<int>(reinterpret_cast<LPNMHDR>(l)->code)));
    return 33;
  }
  std::vector<std::string> reflected;
};

TEST_F(AtlStandIns, ParentsReflectChildNotificationsBackToTheChild) {
  ReflectingParent parent;
  ASSERT_NE(parent.Create(nullptr, CRect(0, 0, 100, 100), u"", WS_POPUP), nullptr);
  ReflectedChild child;
  ASSERT_NE(child.Create(parent, CRect(0, 0, 10, 10), u"", WS_CHILD | WS_VISIBLE, 0, 12), nullptr);
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(12, 0), reinterpret_cast<LPARAM>(child.m_hWnd));
  // For WM_NOTIFY the child is found through the handle in this header, for WM_COMMAND through
  // lParam, so both have to name the child.
  NMHDR header{child.m_hWnd, 12, static_cast<UINT>(-12)};
  // The parent has no handler that returns 33; the value comes from the child through the
  // reflection.
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&header)), 33);
  EXPECT_EQ(child.reflected, (std::vector<std::string>{"command 12", "notify -12"}));
  // A reflected message the child does not handle gets the original's default handling.
  HDC dc = GetDC(child);
  EXPECT_EQ(parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(child.m_hWnd)),
            reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
  ReleaseDC(child, dc);
  // Without a child to reflect to, the parent's map goes on to default processing.
  EXPECT_EQ(parent.SendMessage(WM_COMMAND, MAKEWPARAM(1, 0), 0), 0);
  parent.DestroyWindow();
  // Child windows are destroyed together with their parent.
  EXPECT_FALSE(child.IsWindow());
}

// WM_USER answers 5, where default processing gives 0, so the result tells whether the map is in
// place. WM_SETTEXT is only counted and passed on.
class Watcher : public CWindowImpl<Watcher> {
 public:
  BEGIN_MSG_MAP(Watcher)
  MESSAGE_HANDLER(WM_USER, OnUser)
  MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
  END_MSG_MAP()
  LRESULT OnUser(UINT, WPARAM, LPARAM, BOOL&) { return 5; }
  LRESULT OnSetText(UINT, WPARAM, LPARAM, BOOL& handled) {
    ++texts;
    handled = FALSE;
    return 0;
  }
  int texts = 0;
};

TEST_F(AtlStandIns, SubclassWindowPutsTheMapInFrontOfTheOldProcedure) {
  HWND existing = MakeTopLevel(0, 0, 10, 10);
  Watcher watcher;
  ASSERT_TRUE(watcher.SubclassWindow(existing));
  EXPECT_FALSE(watcher.SubclassWindow(existing)) << "already attached";
  // Empties the record so that it shows only what gets past the map from here on.
  recorder().Clear();
  EXPECT_EQ(SendMessageW(existing, WM_USER, 0, 0), 5);
  SetWindowTextW(existing, u"through");
  EXPECT_EQ(watcher.texts, 1);
  // WM_USER is absent because the map handled it; WM_SETTEXT is present because Watcher left it
  // unhandled.
  EXPECT_EQ(recorder().MessagesOf(existing), (std::vector<UINT>{WM_SETTEXT}))
      << "the old procedure";
  EXPECT_EQ(watcher.UnsubclassWindow(), existing);
  // The map is out of the way again, so the message gets 0 instead of 5.
  EXPECT_EQ(SendMessageW(existing, WM_USER, 0, 0), 0);
}

// Its window class is derived from an existing one, and messages that the map doesn't handle go to
// that class's procedure.
class Superclassed : public CWindowImpl<Superclassed> {
 public:
  DECLARE_WND_SUPERCLASS(u"Atl.Super", u"Atl.Original")
  BEGIN_MSG_MAP(Superclassed)
  MESSAGE_HANDLER(WM_USER + 1, OnMine)
  END_MSG_MAP()
  LRESULT OnMine(UINT, WPARAM, LPARAM, BOOL&) { return 11; }
};

// The answer of 22 can't come from the map or from default processing, so it proves that this
// procedure still runs behind the map.
LRESULT CALLBACK OriginalProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 2) return 22;
  return DefWindowProcW(h, m, w, l);
}

TEST_F(AtlStandIns, SuperclassesKeepTheOriginalClassProcedureBehindTheMap) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = OriginalProc;
  wc.lpszClassName = u"Atl.Original";
  // The original has to be registered before Create, which takes its settings and procedure from
  // it.
  ASSERT_NE(RegisterClassExW(&wc), 0);
  Superclassed super;
  ASSERT_NE(super.Create(nullptr, CRect(0, 0, 10, 10), u"", WS_POPUP), nullptr);
  EXPECT_EQ(super.SendMessage(WM_USER + 1), 11);
  EXPECT_EQ(super.SendMessage(WM_USER + 2), 22);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExW(nullptr, u"Atl.Super", &info));
  EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS)) << "the original's settings";
  super.DestroyWindow();
  Superclassed of_missing_class;
  EXPECT_EQ(of_missing_class.Create(nullptr), nullptr)
      << "registered only once the original exists";
}

// Destroys its own window while handling a message and records how many final messages had arrived
// at that moment.
class SelfDestroying : public CWindowImpl<SelfDestroying> {
 public:
  BEGIN_MSG_MAP(SelfDestroying)
  MESSAGE_HANDLER(WM_USER, OnUser)
  END_MSG_MAP()
  LRESULT OnUser(UINT, WPARAM, LPARAM, BOOL&) {
    DestroyWindow();
    in_handler_final = finals;
    return 0;
  }
  void OnFinalMessage(HWND) override { ++finals; }
  int finals = 0;
  // Starts at -1, so a 0 in the test means that the handler ran and had seen no final message yet.
  int in_handler_final = -1;
};

TEST_F(AtlStandIns, OnFinalMessageWaitsForTheOutermostMessageToReturn) {
  SelfDestroying self;
  ASSERT_NE(self.Create(nullptr, nullptr, u"", WS_POPUP), nullptr);
  // Kept separately, because the object gives up its handle once the window is destroyed.
  HWND hwnd = self.m_hWnd;
  SendMessageW(hwnd, WM_USER, 0, 0);
  EXPECT_EQ(self.in_handler_final, 0) << "not inside the handler that destroyed the window";
  // The final message comes exactly once, after the handler has returned and before SendMessageW
  // gives control back.
  EXPECT_EQ(self.finals, 1);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(AtlStandIns, AnObjectGoneBeforeItsWindowLeavesTheWindowWithDefaultHandling) {
  HWND hwnd = nullptr;
  {
    // The inner scope ends the object's life while its window still exists. From then on the
    // window must not call into the object, so WM_USER gets the default 0 instead of 5.
    Watcher watcher;
    hwnd = watcher.Create(nullptr, CRect(0, 0, 10, 10), u"", WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 5);
  }
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
  SetWindowTextW(hwnd, u"still works");
  // "still works" has 11 characters, so setting the text still reaches default processing.
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 11);
  EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST_F(AtlStandIns, TheModuleKeepsTheInstanceFromInitToTerm) {
  CAppModule module;
  // Given a null instance, the module reports the handle of the running program, which also serves
  // as its resource instance.
  EXPECT_EQ(module.Init(nullptr, nullptr), S_OK);
  EXPECT_EQ(module.GetModuleInstance(), GetModuleHandleW(nullptr));
  EXPECT_EQ(module.GetResourceInstance(), module.GetModuleInstance());
  module.Term();
  EXPECT_EQ(module.GetModuleInstance(), nullptr);
}

TEST_F(AtlStandIns, CWindowWrapsTheWindowFunctions) {
  CWindow window(MakeTopLevel(0, 0, 100, 80, WS_POPUP));
  // The first argument lists styles to remove, the second those to add. The result says whether
  // the style changed, so the same call fails the second time.
  EXPECT_TRUE(window.ModifyStyle(0, WS_CLIPCHILDREN));
  EXPECT_FALSE(window.ModifyStyle(0, WS_CLIPCHILDREN)) << "nothing changed";
  EXPECT_TRUE(window.GetStyle() & WS_CLIPCHILDREN);
  window.ShowWindow(SW_SHOWNA);
  EXPECT_TRUE(window.IsWindowVisible());
  EXPECT_TRUE(window.CenterWindow());
  CRect r;
  window.GetWindowRect(&r);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The window is 100 by 80, so in a work area 1000 wide its left edge would be at 450. The
  // formula relies on the work area starting at 0, 0.
  EXPECT_EQ(r.left, (work.right - 100) / 2);
  EXPECT_EQ(r.top, (work.bottom - 80) / 2);
  CPoint p(0, 0);
  window.ClientToScreen(&p);
  // A popup without a border has its client origin at the window's own corner.
  EXPECT_EQ(p, r.TopLeft());
  EXPECT_EQ(window.SetTimer(3, 1000), 3u);
  EXPECT_TRUE(window.KillTimer(3));
  EXPECT_TRUE(window.DestroyWindow());
  // Destroying through the wrapper also clears its handle, so it doesn't keep a stale one.
  EXPECT_EQ(window.m_hWnd, nullptr);
}

}  // namespace
}  // namespace window_tests
