// Other clients' top-level windows, found by title for a second instance that restores and
// raises the first one.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <win32/windows.h>

#include "backend/x11/x11_backend.h"
#include "kernel/unicode.h"

namespace platform::backend::x11 {
namespace {

// Source 2: the request comes from something acting for the user, as a taskbar does.
constexpr long kSourcePager = 2;

std::u16string TitleOf(Connection& c, Window window) {
  std::vector<unsigned char> name =
      c.ReadProperty(window, c.atoms().net_wm_name, c.atoms().utf8_string);
  if (!name.empty()) return Utf8ToUtf16(std::string(name.begin(), name.end()));
  XTextProperty property{};
  std::u16string title;
  ErrorTrap trap(c.display());
  if (XGetWMName(c.display(), window, &property) && property.value) {
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(c.display(), &property, &list, &count) >= Success &&
        count > 0 && list) {
      title = Utf8ToUtf16(list[0]);
      XFreeStringList(list);
    }
    XFree(property.value);
  }
  return title;
}

std::u16string ClassOf(Display* display, Window window) {
  XClassHint hint{};
  ErrorTrap trap(display);
  if (!XGetClassHint(display, window, &hint)) return u"";
  std::u16string name = hint.res_class ? Utf8ToUtf16(hint.res_class) : u"";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name;
}

}  // namespace

std::vector<ForeignWindow> X11Backend::ForeignWindows() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const Atoms& a = connection_->atoms();
  std::vector<Window> candidates;
  for (long w : connection_->ReadCardinals(connection_->root(), a.net_client_list, XA_WINDOW))
    candidates.push_back(static_cast<Window>(w));
  if (candidates.empty()) {
    // No manager keeps a list: the root's children, and one level below them for
    // managers that put frames around their clients.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ErrorTrap trap(display_);
    if (XQueryTree(display_, connection_->root(), &root, &parent, &children, &count) && children) {
      for (unsigned int i = 0; i < count; ++i) {
        candidates.push_back(children[i]);
        Window* inner = nullptr;
        unsigned int inner_count = 0;
        if (XQueryTree(display_, children[i], &root, &parent, &inner, &inner_count) && inner) {
          candidates.insert(candidates.end(), inner, inner + inner_count);
          XFree(inner);
        }
      }
      XFree(children);
    }
  }
  std::vector<ForeignWindow> out;
  for (Window w : candidates) {
    if (FindX(w) || w == selection_window_) continue;
    ForeignWindow f;
    f.id = w;
    f.title = TitleOf(*connection_, w);
    if (f.title.empty()) continue;
    f.class_name = ClassOf(display_, w);
    out.push_back(std::move(f));
  }
  return out;
}

// Iconic by the window manager's WM_STATE, or by _NET_WM_STATE_HIDDEN, which a client that
// found no window manager sets on itself when it leaves the screen minimised. Shown when
// mapped or iconic.
ForeignState X11Backend::StateOfForeign(std::uint64_t id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto w = static_cast<Window>(id);
  const Atoms& a = connection_->atoms();
  ErrorTrap trap(display_);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, w, &attributes)) return {};
  ForeignState state;
  state.exists = true;
  const std::vector<long> wm_state = connection_->ReadCardinals(w, a.wm_state, a.wm_state);
  state.iconic = !wm_state.empty() && wm_state[0] == IconicState;
  for (long atom : connection_->ReadCardinals(w, a.net_wm_state, XA_ATOM))
    if (static_cast<Atom>(atom) == a.net_wm_state_hidden) state.iconic = true;
  state.visible = state.iconic || attributes.map_state != IsUnmapped;
  return state;
}

bool X11Backend::ShowForeign(std::uint64_t id, int show_command) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto w = static_cast<Window>(id);
  const Atoms& a = connection_->atoms();
  const bool managed = connection_->WindowManagerRunning();
  ErrorTrap trap(display_);
  switch (show_command) {
    case SW_HIDE:
      XWithdrawWindow(display_, w, connection_->screen());
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      if (managed)
        XIconifyWindow(display_, w, connection_->screen());
      else
        XUnmapWindow(display_, w);
      break;
    default:
      // Mapping an iconified window restores it; the manager is asked as well, since it
      // may keep iconified windows mapped.
      XMapRaised(display_, w);
      if (show_command != SW_SHOWNOACTIVATE && show_command != SW_SHOWNA &&
          connection_->WindowManagerSupports(a.net_active_window))
        SendRootMessage(display_, connection_->root(), w, a.net_active_window, kSourcePager,
                        static_cast<long>(last_time_), 0);
      if (show_command == SW_SHOWMAXIMIZED && managed)
        SendRootMessage(display_, connection_->root(), w, a.net_wm_state, 1,
                        static_cast<long>(a.net_wm_state_maximized_vert),
                        static_cast<long>(a.net_wm_state_maximized_horz), kSourcePager);
      break;
  }
  return !trap.Failed();
}

bool X11Backend::ActivateForeign(std::uint64_t id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto w = static_cast<Window>(id);
  const Atoms& a = connection_->atoms();
  ErrorTrap trap(display_);
  if (connection_->WindowManagerSupports(a.net_active_window)) {
    SendRootMessage(display_, connection_->root(), w, a.net_active_window, kSourcePager,
                    static_cast<long>(last_time_), 0);
  } else {
    XRaiseWindow(display_, w);
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
  }
  return !trap.Failed();
}

}  // namespace platform::backend::x11
