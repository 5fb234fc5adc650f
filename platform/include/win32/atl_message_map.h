// Message maps: a class lists the messages it handles; an entry that sets bHandled (or,
// in the cracked forms, leaves SetMsgHandled(TRUE)) ends the search. Maps chain to base
// classes and members, and reflect child notifications back to the child.
#pragma once

#include <win32/atl_types.h>
#include <win32/windows.h>

// The opening of a map's entries, shared by both map forms.
#define ATL_MSG_MAP_ENTRIES_OPEN_ \
  BOOL bHandled = TRUE;           \
  (void)hWnd;                     \
  (void)uMsg;                     \
  (void)wParam;                   \
  (void)lParam;                   \
  (void)lResult;                  \
  (void)bHandled;                 \
  switch (dwMsgMapID) {           \
    case 0:

// The expansion does not use theClass. It writes a ProcessWindowMessage with the parameter list of
// CMessageMap's pure virtual, so the map overrides that method and WindowProc reaches it through
// the object. Entries are tried in the order written until one returns TRUE, so a specific entry
// has to stand above a broader one that would also match. The default map ID of 0 selects the main
// map. The public: label stays in force after the map, so members declared below END_MSG_MAP are
// public until the class states another access.
#define BEGIN_MSG_MAP(theClass)                                                                   \
 public:                                                                                          \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                            DWORD dwMsgMapID = 0) {                                               \
    ATL_MSG_MAP_ENTRIES_OPEN_

// The cracked-handler form: handlers report through SetMsgHandled, which is saved around
// nested messages.
#define BEGIN_MSG_MAP_EX(theClass)                                                                \
 public:                                                                                          \
  BOOL m_bMsgHandled = TRUE;                                                                      \
  BOOL IsMsgHandled() const {                                                                     \
    return m_bMsgHandled;                                                                         \
  }                                                                                               \
  void SetMsgHandled(BOOL handled) {                                                              \
    m_bMsgHandled = handled;                                                                      \
  }                                                                                               \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                            DWORD dwMsgMapID = 0) {                                               \
    const BOOL outer_handled = m_bMsgHandled;                                                     \
    const BOOL found =                                                                            \
        ProcessWindowMessageEntries(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);             \
    m_bMsgHandled = outer_handled;                                                                \
    return found;                                                                                 \
  }                                                                                               \
  BOOL ProcessWindowMessageEntries(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,            \
                                   LRESULT& lResult, DWORD dwMsgMapID) {                          \
    ATL_MSG_MAP_ENTRIES_OPEN_

// The leading break closes the previous map's case, so a message unmatched there leaves the switch
// and returns FALSE instead of running on into this map. The ID becomes a case label: it must be a
// constant, differ from the other IDs in the map, and not be 0, which the main map has taken. With
// dwMsgMapID 1 the switch jumps straight to ALT_MSG_MAP(1), and the entries of map 0 are not
// tried.
#define ALT_MSG_MAP(msgMapID) \
  break;                      \
  case msgMapID:

// Closes the switch and then the function, so it must end each map that a BEGIN macro opened. An
// ID with no matching case lands in default and gives FALSE, the same answer as a message no entry
// took. On FALSE, WindowProc replaces the result with that of the default handling, so a value
// left in lResult by a handler that declined is dropped.
#define END_MSG_MAP() \
  break;              \
  default:            \
    break;            \
    }                 \
    return FALSE;     \
    }

// The handler has the form LRESULT func(UINT, WPARAM, LPARAM, BOOL&). bHandled is set to TRUE
// again before the call because an earlier entry that declined has left it FALSE, and the next
// handler would then seem to decline without saying so. A handler that sets it to FALSE lets the
// search go on, so several entries may name the same message and run in turn.
#define MESSAGE_HANDLER(msg, func)                  \
  if (uMsg == (msg)) {                              \
    bHandled = TRUE;                                \
    lResult = func(uMsg, wParam, lParam, bHandled); \
    if (bHandled) return TRUE;                      \
  }

// Both ends belong to the range: 0x0200 to 0x0202 matches three messages. One handler serves them
// all and tells them apart by its uMsg argument. If msgFirst is above msgLast the entry matches
// nothing.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func) \
  if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {       \
    bHandled = TRUE;                                   \
    lResult = func(uMsg, wParam, lParam, bHandled);    \
    if (bHandled) return TRUE;                         \
  }

// WM_COMMAND packs the control or menu ID in the low word of wParam and the notification code in
// the high word: 0x03000065 is ID 0x65 (101) with code 0x0300. Note the argument order, code
// before ID. The window handle comes from lParam and is null when the command is from a menu or an
// accelerator, so the handler must not count on it.
#define COMMAND_HANDLER(id, code, func)                                                       \
  if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {             \
    bHandled = TRUE;                                                                          \
    lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
    if (bHandled) return TRUE;                                                                \
  }

// The code is not tested, so for a control this entry takes its other WM_COMMAND notifications
// too, not just a click; the handler can look at its first argument to tell. LOWORD yields 0 to
// 65535, so an ID of -1 does not match.
#define COMMAND_ID_HANDLER(id, func)                                                          \
  if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                         \
    bHandled = TRUE;                                                                          \
    lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
    if (bHandled) return TRUE;                                                                \
  }

// Matches the code from whichever control sent it. Menu choices arrive with code 0, which is also
// BN_CLICKED, so an entry for BN_CLICKED sees menu commands as well; a null window handle marks
// those.
#define COMMAND_CODE_HANDLER(code, func)                                                      \
  if (uMsg == WM_COMMAND && (code) == HIWORD(wParam)) {                                       \
    bHandled = TRUE;                                                                          \
    lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
    if (bHandled) return TRUE;                                                                \
  }

// The test for WM_NOTIFY comes first, and && stops there for other messages, whose lParam need not
// point to an NMHDR. Notification codes are mostly small negative numbers while the header's field
// is unsigned, hence the cast: -2 becomes 0xFFFFFFFE on both sides. The entry matches on idFrom in
// the header, but the ID handed to the handler is taken from wParam.
#define NOTIFY_HANDLER(id, cd, func)                                                       \
  if (uMsg == WM_NOTIFY && (id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom &&            \
      static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) {                  \
    bHandled = TRUE;                                                                       \
    lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled); \
    if (bHandled) return TRUE;                                                             \
  }

// Takes each notification code from the control with this ID, so the handler has to switch on the
// header's code and set bHandled to FALSE for those it does not want; otherwise they count as
// handled and later entries miss them.
#define NOTIFY_ID_HANDLER(id, func)                                                        \
  if (uMsg == WM_NOTIFY && (id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom) {            \
    bHandled = TRUE;                                                                       \
    lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled); \
    if (bHandled) return TRUE;                                                             \
  }

// Matches one code from any child, which suits controls whose IDs are made at run time. The
// handler finds the sender in hwndFrom or idFrom of the header.
#define NOTIFY_CODE_HANDLER(cd, func)                                                          \
  if (uMsg == WM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) { \
    bHandled = TRUE;                                                                           \
    lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);     \
    if (bHandled) return TRUE;                                                                 \
  }

// The call is qualified with the class name, so it runs that class's own map; a plain virtual call
// would come back to this map and recurse without end. Its position matters: entries above it get
// the message before the base class does, entries below it only what the base left. There is no
// bHandled test because the return value already says whether the message was taken, and lResult
// is filled in by reference.
#define CHAIN_MSG_MAP(theChainClass)                                                              \
  {                                                                                               \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0)) return TRUE; \
  }

// Enters the base class at its ALT_MSG_MAP with this ID in place of its main map. If the base has
// no such map its switch falls to default and returns FALSE, so the search simply continues here.
#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                          \
  {                                                                                         \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) \
      return TRUE;                                                                          \
  }

// The member gets this window's hWnd, not one of its own, so its handlers act on the window that
// chained to it. The parentheses allow an expression such as *m_view; a pointer used that way must
// not be null when a message arrives.
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                           \
  {                                                                                    \
    if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0)) \
      return TRUE;                                                                     \
  }

// Belongs in the parent's map, below the entries for notifications the parent wants to handle
// itself. ReflectNotifications clears bHandled when the message is not one it reflects or names no
// live child, and the search then goes on. Otherwise the child's answer becomes lResult and the
// message counts as handled.
#define REFLECT_NOTIFICATIONS()                                           \
  {                                                                       \
    bHandled = TRUE;                                                      \
    lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled); \
    if (bHandled) return TRUE;                                            \
  }

// Belongs at the end of the child's map, below its own OCM_ entries: it takes each reflected
// message it knows, so an entry for one of them placed after it would not run. Other messages get
// FALSE and pass through.
#define DEFAULT_REFLECTION_HANDLER() \
  if (this->DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

// ---- Cracked handlers (inside BEGIN_MSG_MAP_EX) ---------------------------------------
#define CHECKPASS_CRACKED(message, call)   \
  if (uMsg == (message)) {                 \
    this->SetMsgHandled(TRUE);             \
    call;                                  \
    if (this->IsMsgHandled()) return TRUE; \
  }
// The GET_X and GET_Y macros sign-extend each 16-bit half, so a low word of 0xFFF6 gives -10 and
// not 65526; coordinates left of or above the origin depend on this. Whether the point is in
// client or screen coordinates is decided by the message.
#define CHECKPASS_POINT_ARG WTL::CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))
// Handlers of the form void func(UINT flags_or_command, CPoint point).
#define CHECKPASS_UINT_POINT_CRACKED(message, func) \
  CHECKPASS_CRACKED(message, (func(static_cast<UINT>(wParam), CHECKPASS_POINT_ARG), lResult = 0))

// int OnCreate(LPCREATESTRUCT)
#define MSG_WM_CREATE(func) \
  CHECKPASS_CRACKED(        \
      WM_CREATE, lResult = static_cast<LRESULT>(func(reinterpret_cast<LPCREATESTRUCT>(lParam))))
// void OnDestroy()
#define MSG_WM_DESTROY(func) CHECKPASS_CRACKED(WM_DESTROY, (func(), lResult = 0))
// void OnNcDestroy()
#define MSG_WM_NCDESTROY(func) CHECKPASS_CRACKED(WM_NCDESTROY, (func(), lResult = 0))
// void OnSize(UINT type, CSize size)
#define MSG_WM_SIZE(func)                                                                   \
  CHECKPASS_CRACKED(WM_SIZE, (func(static_cast<UINT>(wParam),                               \
                                   WTL::CSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))), \
                              lResult = 0))
// void OnMove(CPoint client_origin)
#define MSG_WM_MOVE(func) CHECKPASS_CRACKED(WM_MOVE, (func(CHECKPASS_POINT_ARG), lResult = 0))
// void OnPaint(HDC) — the DC in wParam, null for a normal WM_PAINT
#define MSG_WM_PAINT(func) \
  CHECKPASS_CRACKED(WM_PAINT, (func(reinterpret_cast<HDC>(wParam)), lResult = 0))
// BOOL OnEraseBkgnd(HDC)
#define MSG_WM_ERASEBKGND(func)    \
  CHECKPASS_CRACKED(WM_ERASEBKGND, \
                    lResult = static_cast<LRESULT>(func(reinterpret_cast<HDC>(wParam))))
// void OnPrint(HDC, UINT flags)
#define MSG_WM_PRINT(func)    \
  CHECKPASS_CRACKED(WM_PRINT, \
                    (func(reinterpret_cast<HDC>(wParam), static_cast<UINT>(lParam)), lResult = 0))
// void OnMouseMove(UINT keys, CPoint point), and the button forms
#define MSG_WM_MOUSEMOVE(func) CHECKPASS_UINT_POINT_CRACKED(WM_MOUSEMOVE, func)
// The handler returns nothing, so the entry itself sets lResult to 0 after the call. A handler
// that also wants the default handling calls SetMsgHandled(FALSE).
#define MSG_WM_LBUTTONDOWN(func) CHECKPASS_UINT_POINT_CRACKED(WM_LBUTTONDOWN, func)
#define MSG_WM_LBUTTONUP(func) CHECKPASS_UINT_POINT_CRACKED(WM_LBUTTONUP, func)
// Double clicks are sent only to windows whose class has CS_DBLCLKS. DECLARE_WND_CLASS sets it;
// with DECLARE_WND_CLASS_EX the caller has to pass it.
#define MSG_WM_LBUTTONDBLCLK(func) CHECKPASS_UINT_POINT_CRACKED(WM_LBUTTONDBLCLK, func)
#define MSG_WM_RBUTTONDOWN(func) CHECKPASS_UINT_POINT_CRACKED(WM_RBUTTONDOWN, func)
// The default handling of this message produces WM_CONTEXTMENU, so a handler that leaves the
// message handled also stops that one.
#define MSG_WM_RBUTTONUP(func) CHECKPASS_UINT_POINT_CRACKED(WM_RBUTTONUP, func)
// void OnMouseLeave()
#define MSG_WM_MOUSELEAVE(func) CHECKPASS_CRACKED(WM_MOUSELEAVE, (func(), lResult = 0))
// BOOL OnMouseWheel(UINT keys, short delta, CPoint screen_point)
#define MSG_WM_MOUSEWHEEL(func)                                           \
  CHECKPASS_CRACKED(WM_MOUSEWHEEL, lResult = static_cast<LRESULT>(func(   \
                                       static_cast<UINT>(LOWORD(wParam)), \
                                       static_cast<short>(HIWORD(wParam)), CHECKPASS_POINT_ARG)))
// BOOL OnSetCursor(CWindow window, UINT hit_test, UINT mouse_message)
#define MSG_WM_SETCURSOR(func)                                                             \
  CHECKPASS_CRACKED(WM_SETCURSOR,                                                          \
                    lResult = static_cast<LRESULT>(func(reinterpret_cast<HWND>(wParam),    \
                                                        static_cast<UINT>(LOWORD(lParam)), \
                                                        static_cast<UINT>(HIWORD(lParam)))))
// UINT OnNcHitTest(CPoint screen_point)
#define MSG_WM_NCHITTEST(func) \
  CHECKPASS_CRACKED(WM_NCHITTEST, lResult = static_cast<LRESULT>(func(CHECKPASS_POINT_ARG)))
// LRESULT OnNotify(int id, LPNMHDR header)
#define MSG_WM_NOTIFY(func)    \
  CHECKPASS_CRACKED(WM_NOTIFY, \
                    lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam)))
// void OnCommand(UINT notify_code, int id, CWindow control)
#define MSG_WM_COMMAND(func)                                                                   \
  CHECKPASS_CRACKED(WM_COMMAND,                                                                \
                    (func(static_cast<UINT>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)), \
                          reinterpret_cast<HWND>(lParam)),                                     \
                     lResult = 0))
// void OnTimer(UINT_PTR id)
#define MSG_WM_TIMER(func) \
  CHECKPASS_CRACKED(WM_TIMER, (func(static_cast<UINT_PTR>(wParam)), lResult = 0))
// void OnSysCommand(UINT command, CPoint point)
#define MSG_WM_SYSCOMMAND(func) CHECKPASS_UINT_POINT_CRACKED(WM_SYSCOMMAND, func)
// BOOL OnInitDialog(CWindow focus, LPARAM init_param)
#define MSG_WM_INITDIALOG(func)    \
  CHECKPASS_CRACKED(WM_INITDIALOG, \
                    lResult = static_cast<LRESULT>(func(reinterpret_cast<HWND>(wParam), lParam)))
// void OnClose()
#define MSG_WM_CLOSE(func) CHECKPASS_CRACKED(WM_CLOSE, (func(), lResult = 0))
// void OnKeyDown(UINT key, UINT repeat_count, UINT flags), and the other key forms
#define CHECKPASS_KEY_ARGS                                       \
  static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF), \
      static_cast<UINT>((static_cast<DWORD_PTR>(lParam) & 0xFFFF0000u) >> 16)
// An lParam of 0xC01E0001 reaches the handler as repeat count 1 and flags 0xC01E. The mask drops
// the upper half of a 64-bit lParam before the shift.
#define MSG_WM_KEYDOWN(func) CHECKPASS_CRACKED(WM_KEYDOWN, (func(CHECKPASS_KEY_ARGS), lResult = 0))
#define MSG_WM_KEYUP(func) CHECKPASS_CRACKED(WM_KEYUP, (func(CHECKPASS_KEY_ARGS), lResult = 0))
// Here the first argument is a character code, not a virtual key.
#define MSG_WM_CHAR(func) CHECKPASS_CRACKED(WM_CHAR, (func(CHECKPASS_KEY_ARGS), lResult = 0))
// Left handled, the key does not reach the default procedure, which turns Alt combinations into
// system commands such as closing the window; call SetMsgHandled(FALSE) for keys not wanted.
#define MSG_WM_SYSKEYDOWN(func) \
  CHECKPASS_CRACKED(WM_SYSKEYDOWN, (func(CHECKPASS_KEY_ARGS), lResult = 0))
// void OnSetFocus(CWindow old_focus) / void OnKillFocus(CWindow new_focus)
#define MSG_WM_SETFOCUS(func) \
  CHECKPASS_CRACKED(WM_SETFOCUS, (func(reinterpret_cast<HWND>(wParam)), lResult = 0))
// The handle is null when no window takes the focus. It becomes a CWindow through that class's
// implicit constructor.
#define MSG_WM_KILLFOCUS(func) \
  CHECKPASS_CRACKED(WM_KILLFOCUS, (func(reinterpret_cast<HWND>(wParam)), lResult = 0))
// int OnSetText(LPCWSTR text)
#define MSG_WM_SETTEXT(func)    \
  CHECKPASS_CRACKED(WM_SETTEXT, \
                    lResult = static_cast<LRESULT>(func(reinterpret_cast<LPCWSTR>(lParam))))
// void OnGetMinMaxInfo(LPMINMAXINFO)
#define MSG_WM_GETMINMAXINFO(func) \
  CHECKPASS_CRACKED(WM_GETMINMAXINFO, (func(reinterpret_cast<LPMINMAXINFO>(lParam)), lResult = 0))
// LRESULT OnNcCalcSize(BOOL calc_valid_rects, LPARAM params)
#define MSG_WM_NCCALCSIZE(func) \
  CHECKPASS_CRACKED(WM_NCCALCSIZE, lResult = func(static_cast<BOOL>(wParam), lParam))
// BOOL OnNcActivate(BOOL active)
#define MSG_WM_NCACTIVATE(func) \
  CHECKPASS_CRACKED(WM_NCACTIVATE, lResult = static_cast<LRESULT>(func(static_cast<BOOL>(wParam))))
// void OnShowWindow(BOOL show, int status)
#define MSG_WM_SHOWWINDOW(func)    \
  CHECKPASS_CRACKED(WM_SHOWWINDOW, \
                    (func(static_cast<BOOL>(wParam), static_cast<int>(lParam)), lResult = 0))
// void OnWindowPosChanged(LPWINDOWPOS) / void OnWindowPosChanging(LPWINDOWPOS)
#define MSG_WM_WINDOWPOSCHANGED(func) \
  CHECKPASS_CRACKED(WM_WINDOWPOSCHANGED, (func(reinterpret_cast<LPWINDOWPOS>(lParam)), lResult = 0))
// The structure is the sender's own, so a handler can change the coming size or position by
// writing to it, and must not keep the pointer after it returns.
#define MSG_WM_WINDOWPOSCHANGING(func)    \
  CHECKPASS_CRACKED(WM_WINDOWPOSCHANGING, \
                    (func(reinterpret_cast<LPWINDOWPOS>(lParam)), lResult = 0))
// void OnCaptureChanged(CWindow new_capture)
#define MSG_WM_CAPTURECHANGED(func) \
  CHECKPASS_CRACKED(WM_CAPTURECHANGED, (func(reinterpret_cast<HWND>(lParam)), lResult = 0))
// void OnSetFont(HFONT, BOOL redraw)
#define MSG_WM_SETFONT(func) \
  CHECKPASS_CRACKED(         \
      WM_SETFONT,            \
      (func(reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(LOWORD(lParam))), lResult = 0))
// void OnEnable(BOOL enabled)
#define MSG_WM_ENABLE(func) \
  CHECKPASS_CRACKED(WM_ENABLE, (func(static_cast<BOOL>(wParam)), lResult = 0))
// HBRUSH OnReflectedCtlColorEdit(HDC, HWND) for the reflected WM_CTLCOLOREDIT
#define MSG_OCM_CTLCOLOREDIT(func)                       \
  CHECKPASS_CRACKED(OCM_CTLCOLOREDIT,                    \
                    lResult = reinterpret_cast<LRESULT>( \
                        func(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))))
