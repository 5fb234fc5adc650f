// CWindowImpl: a C++ object behind a window. The object is found from the window through a
// window property (no executable thunks); the class is registered on first Create under
// the name its GetWndClassInfo gives, or a generated one.
#pragma once

#include <cstdio>

#include <win32/atl_window.h>

namespace ATL {

// Window traits: the styles a window class adds when it is created.
template <DWORD Style, DWORD ExStyle = 0>
class CWinTraits {
 public:
  // 0 means "use the trait's style". Any other value replaces it whole and is not merged: with
  // CControlWinTraits, passing WS_CHILD alone gives a window without WS_VISIBLE.
  static DWORD GetWndStyle(DWORD style) { return style == 0 ? Style : style; }
  static DWORD GetWndExStyle(DWORD ex_style) { return ex_style == 0 ? ExStyle : ex_style; }
};
using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;
using CFrameWinTraits = CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                   WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>;
using CNullTraits = CWinTraits<0, 0>;

// The class a window implementation registers. A superclass (m_lpszOrigName set) copies
// the original class and keeps its procedure as the super window procedure.
struct CWndClassInfo {
  // The DECLARE_WND_ macros fill this structure by position, so a field moved or added here must
  // be changed there as well.
  WNDCLASSEXW m_wc;
  LPCWSTR m_lpszOrigName;
  // The original class's procedure, known once Register has copied that class; null for a class
  // that is not a superclass.
  WNDPROC pWndProc;
  LPCWSTR m_lpszCursorID;
  BOOL m_bSystemCursor;
  // 0 until the class is registered, which is how Register knows that work remains; after a
  // failure it stays 0 and the next call tries again.
  ATOM m_atom;
  // Lives as long as the static structure, so lpszClassName may point into it.
  WCHAR m_szAutoName[40];

  // `start` is the window implementation's first procedure; the class declarations leave
  // it out so that they work in templates too.
  ATOM Register(WNDPROC* super_proc, WNDPROC start = nullptr) {
    if (m_atom == 0) {
      // A procedure given in the declaration wins over start.
      if (!m_wc.lpfnWndProc) m_wc.lpfnWndProc = start;
      HINSTANCE instance = ::GetModuleHandleW(nullptr);
      if (m_lpszOrigName) {
        WNDCLASSEXW original{};
        original.cbSize = sizeof original;
        if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &original)) return 0;
        // The copy below overwrites the whole structure, so our procedure and name are put aside
        // and restored after it. The rest is kept from the original, including the extra window
        // bytes its procedure may rely on.
        const WNDPROC own_start = m_wc.lpfnWndProc;
        const LPCWSTR name = m_wc.lpszClassName;
        m_wc = original;
        m_wc.lpfnWndProc = own_start;
        m_wc.lpszClassName = name;
        pWndProc = original.lpfnWndProc;
      } else if (m_lpszCursorID) {
        m_wc.hCursor = ::LoadCursorW(m_bSystemCursor ? nullptr : instance, m_lpszCursorID);
      }
      // Set after the copy, which would otherwise leave the original class's instance in place.
      m_wc.hInstance = instance;
      if (!m_wc.lpszClassName) {
        char name[sizeof m_szAutoName];
        // The address of this structure makes the name differ between window classes in the
        // process.
        std::snprintf(name, sizeof name, "checkpass:wnd:%p", static_cast<void*>(this));
        size_t i = 0;
        // The bound stops the copy at 39 characters, leaving the last of the 40 for the
        // terminator.
        for (; name[i] && i + 1 < sizeof m_szAutoName / sizeof(WCHAR); ++i)
          m_szAutoName[i] = static_cast<WCHAR>(name[i]);
        m_szAutoName[i] = 0;
        m_wc.lpszClassName = m_szAutoName;
      }
      m_atom = ::RegisterClassExW(&m_wc);
      if (!m_atom) {
        // Registered already (by another object of the same name): use that class.
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        // The result of the lookup is stored as the atom; if that fails as well it is 0, and
        // Create returns null.
        m_atom = static_cast<ATOM>(::GetClassInfoExW(nullptr, m_wc.lpszClassName, &existing));
      }
    }
    // Outside the registration block on purpose of effect: each object has its own super
    // procedure, so the second and later objects of the class need it filled in too.
    if (m_lpszOrigName && super_proc) *super_proc = pWndProc;
    return m_atom;
  }
};

// Objects with a message map.
class CMessageMap {
 public:
  virtual ~CMessageMap() = default;
  // Has no default for dwMsgMapID, unlike the methods the map macros write, so calls through this
  // type pass the 0 themselves.
  virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& lResult, DWORD dwMsgMapID) = 0;
};

template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap {
 public:
  // Points to a MSG on the stack of the WindowProc call now running, and is null between messages;
  // do not keep it.
  const MSG* m_pCurrentMsg = nullptr;
  DWORD m_dwState = 0;
  static constexpr DWORD kStateDestroyed = 1;

  ~CWindowImplRoot() override = default;

  const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

  // Sends a child's notification back to the child as message + OCM__BASE.
  LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    HWND child = nullptr;
    switch (uMsg) {
      case WM_COMMAND:
        child = reinterpret_cast<HWND>(lParam);
        break;
      case WM_NOTIFY:
        child = reinterpret_cast<LPNMHDR>(lParam)->hwndFrom;
        break;
      case WM_PARENTNOTIFY:
        // For creation and destruction lParam holds the child's handle, so no search by ID is
        // needed.
        if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
          child = reinterpret_cast<HWND>(lParam);
        else
          child = ::GetDlgItem(this->m_hWnd, HIWORD(wParam));
        break;
      case WM_DRAWITEM:
      case WM_MEASUREITEM:
      case WM_COMPAREITEM:
      case WM_DELETEITEM:
        // An ID of 0 means that the message comes from a menu, which has no child window to
        // reflect to.
        if (wParam) child = ::GetDlgItem(this->m_hWnd, static_cast<int>(wParam));
        break;
      case WM_VKEYTOITEM:
      case WM_CHARTOITEM:
      case WM_HSCROLL:
      case WM_VSCROLL:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC:
        child = reinterpret_cast<HWND>(lParam);
        break;
      default:
        break;
    }
    // Also reached by menu commands, whose lParam is null. Clearing bHandled lets the parent's map
    // go on with the message, so the returned 1 does not become the final answer.
    if (!child || !::IsWindow(child)) {
      bHandled = FALSE;
      return 1;
    }
    // bHandled is left as the caller set it. REFLECT_NOTIFICATIONS sets it to TRUE, so the parent
    // stops here whether or not the child had a handler.
    return ::SendMessageW(child, OCM__BASE + uMsg, wParam, lParam);
  }

  // A reflected message nobody handled gets the default handling of the original message.
  static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                       LRESULT& lResult) {
    switch (uMsg) {
      case OCM_COMMAND:
      case OCM_NOTIFY:
      case OCM_PARENTNOTIFY:
      case OCM_DRAWITEM:
      case OCM_MEASUREITEM:
      case OCM_COMPAREITEM:
      case OCM_DELETEITEM:
      case OCM_VKEYTOITEM:
      case OCM_CHARTOITEM:
      case OCM_HSCROLL:
      case OCM_VSCROLL:
      case OCM_CTLCOLORBTN:
      case OCM_CTLCOLORDLG:
      case OCM_CTLCOLOREDIT:
      case OCM_CTLCOLORLISTBOX:
      case OCM_CTLCOLORMSGBOX:
      case OCM_CTLCOLORSCROLLBAR:
      case OCM_CTLCOLORSTATIC:
        // Taking OCM__BASE off again restores the number the parent received, since the default
        // procedure does not know the reflected one.
        lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);
        return TRUE;
      default:
        return FALSE;
    }
  }
};

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
 public:
  // Where unhandled messages go. Register fills it in for a superclass and SubclassWindow for an
  // existing window; otherwise it remains DefWindowProcW.
  WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

  // An object that goes away before its window leaves the window to its super procedure,
  // so that the window never calls into a dead object.
  ~CWindowImplBaseT() override {
    // The property is compared with this so that a window now bound to another object is left
    // alone.
    if (this->m_hWnd && ::GetPropW(this->m_hWnd, ObjectProperty()) == this) UnsubclassWindow();
  }

  static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
  static DWORD GetWndExStyle(DWORD ex_style) { return TWinTraits::GetWndExStyle(ex_style); }

  // An override must return a static procedure that finds its object as WindowProc does, as both
  // StartWindowProc and SubclassWindow install it.
  virtual WNDPROC GetWindowProc() { return WindowProc; }
  // Gets the handle of a window that is already gone. WindowProc does not touch the object after
  // this call.
  virtual void OnFinalMessage(HWND) {}

  // The first message of a window created by Create: binds the object, then serves it.
  static LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowImplBaseT* self = creating_;
    // Cleared at once, so that windows created while this first message is handled do not pick up
    // the same object.
    creating_ = nullptr;
    // A window of this class that was made without Create has no object waiting and gets the
    // default handling.
    if (!self) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    self->m_hWnd = hWnd;
    ::SetPropW(hWnd, ObjectProperty(), self);
    WNDPROC proc = self->GetWindowProc();
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    // Passes the first message on directly; replacing the procedure affects only those that
    // follow.
    return proc(hWnd, uMsg, wParam, lParam);
  }

  static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The property holds a CWindowImplBaseT pointer as void*, so it must be cast back to exactly
    // that type; with several base classes another type could give a wrong address.
    auto* self = static_cast<CWindowImplBaseT*>(::GetPropW(hWnd, ObjectProperty()));
    if (!self) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // The time and point are filled with zeros, so GetCurrentMessage has no real values for them.
    MSG msg{hWnd, uMsg, wParam, lParam, 0, {0, 0}};
    // Handlers can cause further messages to the same window. Each call saves the outer message
    // and puts it back, so a handler finds its own message again after a nested one.
    const MSG* outer = self->m_pCurrentMsg;
    self->m_pCurrentMsg = &msg;
    LRESULT result = 0;
    const BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
    self->m_pCurrentMsg = outer;
    // The arguments are passed explicitly because m_pCurrentMsg is already back at the outer
    // message.
    if (!handled) result = self->DefWindowProc(uMsg, wParam, lParam);
    // If a WM_CLOSE handler destroys the window, WM_NCDESTROY arrives with WM_CLOSE as its outer
    // message and only sets the flag. The WM_CLOSE call then finds the flag with no outer message
    // and finishes the object.
    if (uMsg == WM_NCDESTROY) self->m_dwState |= CWindowImplRoot<TBase>::kStateDestroyed;
    // The object hears of the end only when the outermost message returns.
    if ((self->m_dwState & CWindowImplRoot<TBase>::kStateDestroyed) && !outer) {
      HWND gone = self->m_hWnd;
      self->m_hWnd = nullptr;
      // Cleared so that the object can be used for another window.
      self->m_dwState &= ~CWindowImplRoot<TBase>::kStateDestroyed;
      self->OnFinalMessage(gone);
    }
    return result;
  }

  LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
  }
  // For handlers that want the default result of the message they are in; gives 0 outside a
  // message.
  LRESULT DefWindowProc() {
    const MSG* m = this->m_pCurrentMsg;
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
  }

  // Takes over an existing window: its procedure becomes the super window procedure.
  BOOL SubclassWindow(HWND hWnd) {
    // An object serves one window at a time, so one that is attached already must be released
    // first.
    if (this->m_hWnd || !::IsWindow(hWnd)) return FALSE;
    ::SetPropW(hWnd, ObjectProperty(), this);
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetWindowProc())));
    // Takes the property back, so a failed call leaves the window unbound and the object
    // unchanged.
    if (!old) {
      ::RemovePropW(hWnd, ObjectProperty());
      return FALSE;
    }
    m_pfnSuperWindowProc = old;
    this->m_hWnd = hWnd;
    return TRUE;
  }

  HWND UnsubclassWindow() {
    HWND hWnd = this->m_hWnd;
    if (!hWnd) return nullptr;
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
    ::RemovePropW(hWnd, ObjectProperty());
    // Reset so that a later window of this object does not call the old one's procedure.
    m_pfnSuperWindowProc = ::DefWindowProcW;
    this->m_hWnd = nullptr;
    return hWnd;
  }

  HWND Create(HWND parent, const RECT* rect, LPCWSTR name, DWORD style, DWORD ex_style, UINT_PTR id,
              ATOM atom, LPVOID param) {
    if (!atom) return nullptr;
    // CreateWindowExW sends messages before it returns, so the object has to be in place first.
    // StartWindowProc picks it up and sets m_hWnd, which is why this method does not.
    creating_ = this;
    const RECT& r = rect ? *rect : TBase::rcDefault;
    const bool by_default = r.left == CW_USEDEFAULT;
    // The class is named by its atom, so a generated name need not be known here.
    HWND hWnd = ::CreateWindowExW(ex_style, MAKEINTRESOURCEW(atom), name, style, r.left, r.top,
                                  by_default ? CW_USEDEFAULT : r.right - r.left,
                                  by_default ? CW_USEDEFAULT : r.bottom - r.top, parent,
                                  reinterpret_cast<HMENU>(id), ::GetModuleHandleW(nullptr), param);
    // Covers a creation that failed before any message came; a stale pointer would be bound to the
    // next window.
    creating_ = nullptr;
    return hWnd;
  }

 protected:
  static LPCWSTR ObjectProperty() { return u"checkpass.window.object"; }

 private:
  // The object whose window is being created on this thread, until its first message.
  static inline thread_local CWindowImplBaseT* creating_ = nullptr;
};

// A system colour is given as its index plus 1, so that index 0 differs from a null brush:
// COLOR_WINDOW, 5, becomes 6. Passing -1 gives a null brush and no background erase. The procedure
// is left null for Register to fill in.
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                          \
  static ATL::CWndClassInfo& GetWndClassInfo() {                                                  \
    static ATL::CWndClassInfo wc = {                                                              \
        {sizeof(WNDCLASSEXW), static_cast<UINT>(style), nullptr, 0, 0, nullptr, nullptr, nullptr, \
         reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((bkgnd) + 1)), nullptr, WndClassName,      \
         nullptr},                                                                                \
        nullptr,                                                                                  \
        nullptr,                                                                                  \
        IDC_ARROW,                                                                                \
        TRUE,                                                                                     \
        0,                                                                                        \
        u""};                                                                                     \
    return wc;                                                                                    \
  }
#define DECLARE_WND_CLASS(WndClassName) \
  DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
// The style, brush and cursor are left blank because Register takes them from the original class.
#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                \
  static ATL::CWndClassInfo& GetWndClassInfo() {                                              \
    static ATL::CWndClassInfo wc = {{sizeof(WNDCLASSEXW), 0, nullptr, 0, 0, nullptr, nullptr, \
                                     nullptr, nullptr, nullptr, WndClassName, nullptr},       \
                                    OrigWndClassName,                                         \
                                    nullptr,                                                  \
                                    nullptr,                                                  \
                                    TRUE,                                                     \
                                    0,                                                        \
                                    u""};                                                     \
    return wc;                                                                                \
  }

// T is the class being derived. Calls through T:: pick up its own GetWndClassInfo or style
// functions where it declares them, without virtual calls.
template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
 public:
  // Without a name, each T gets its own static structure and thus its own generated class name,
  // unless T declares a class itself.
  DECLARE_WND_CLASS(nullptr)

  HWND Create(HWND parent, const RECT* rect = nullptr, LPCWSTR name = nullptr, DWORD style = 0,
              DWORD ex_style = 0, UINT_PTR id = 0, LPVOID param = nullptr) {
    // Must come before the window is created: it yields the atom and sets the super procedure that
    // the first messages already need.
    const ATOM atom = T::GetWndClassInfo().Register(
        &this->m_pfnSuperWindowProc, CWindowImplBaseT<TBase, TWinTraits>::StartWindowProc);
    return CWindowImplBaseT<TBase, TWinTraits>::Create(parent, rect, name, T::GetWndStyle(style),
                                                       T::GetWndExStyle(ex_style), id, atom, param);
  }
  HWND Create(HWND parent, const RECT& rect, LPCWSTR name = nullptr, DWORD style = 0,
              DWORD ex_style = 0, UINT_PTR id = 0, LPVOID param = nullptr) {
    return Create(parent, &rect, name, style, ex_style, id, param);
  }
};

}  // namespace ATL
