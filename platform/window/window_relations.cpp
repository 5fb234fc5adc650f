// Relations between windows, window longs, properties and window text.
#include <unistd.h>

#include <cstring>

#include "window/window_state.h"

namespace platform::window {
namespace {

// A property's key: its name, or "#" and the number of an atom written into `buffer`, with
// its hash; no string is made, so that the lookups controls make on every message stay cheap.
struct PropertyKey {
  explicit PropertyKey(LPCWSTR name) {
    const char16_t* text = name;
    if (IS_INTRESOURCE(name)) {
      const std::string number = std::to_string(reinterpret_cast<ULONG_PTR>(name));
      buffer[0] = u'#';
      for (size_t i = 0; i < number.size(); ++i) buffer[i + 1] = static_cast<char16_t>(number[i]);
      text = buffer;
    }
    // The length and the hash (FNV-1a) in one pass.
    view.hash = 0xcbf29ce484222325ULL;
    size_t length = 0;
    for (; text[length] != 0; ++length) view.hash = (view.hash ^ text[length]) * 0x100000001b3ULL;
    view.name = std::u16string_view(text, length);
  }
  char16_t buffer[24] = {};
  PropertyNameView view;
};

}  // namespace
}  // namespace platform::window

using namespace platform;
using namespace platform::window;

BOOL WINAPI IsWindow(HWND hwnd) {
  return Find(hwnd) != nullptr;
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  Window* w = Find(hwnd);
  // Only parent links are climbed: an owned window is not a child of its owner, and a window is
  // not a child of itself.
  while (w && w->parent) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

HWND WINAPI GetParent(HWND hwnd) {
  Window* w = Lookup(hwnd);
  if (!w) return nullptr;
  // The style bits decide which link is returned, so an owned window with neither WS_CHILD nor
  // WS_POPUP gets null.
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND WINAPI SetParent(HWND child, HWND new_parent) {
  Window* w = Lookup(child);
  if (!w || w->is_desktop) return nullptr;
  // The desktop counts as no parent, so passing it ends in ERROR_NOT_SUPPORTED below.
  if (new_parent == Manager().desktop) new_parent = nullptr;
  Window* p = new_parent ? Lookup(new_parent) : nullptr;
  if (new_parent && !p) return nullptr;
  if (!w->parent || !new_parent) {
    // Moving windows between the desktop and a parent would change who owns their pixels.
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // If the child is the new parent or one of its ancestors, linking them would form a loop, and
  // walks up the parents such as IsChild's would not end.
  for (HWND a = new_parent; a; a = Find(a) ? Find(a)->parent : nullptr)
    if (a == child) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  HWND old = w->parent;
  const bool visible = (w->style & WS_VISIBLE) != 0;
  // Hiding under the old parent repaints the area the child covered there; showing it again after
  // the move makes it paint under the new one.
  if (visible) ShowWindow(child, SW_HIDE);
  if ((w = Find(child)) == nullptr) return nullptr;
  // The child leaves its old list while the parent field still names the old parent.
  std::erase(SiblingList(*w), child);
  w->parent = new_parent;
  // The child becomes the topmost sibling. Its rectangles are not converted, so it keeps the same
  // coordinates, now relative to the new parent's client area.
  Find(new_parent)->children.insert(Find(new_parent)->children.begin(), child);
  if (visible) ShowWindow(child, SW_SHOWNA);
  return old ? old : Desktop();
}

HWND WINAPI GetWindow(HWND hwnd, UINT relation) {
  Window* w = Lookup(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) {
    // The desktop's own children list is not used; its children are the top-level windows.
    const std::vector<HWND>& list = w->is_desktop ? Manager().top_levels : w->children;
    return list.empty() ? nullptr : list.front();
  }
  if (relation == GW_OWNER) return w->parent ? nullptr : w->owner;
  if (w->is_desktop) return nullptr;
  const std::vector<HWND>& siblings = SiblingList(*w);
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  if (it == siblings.end()) return nullptr;
  switch (relation) {
    // The lists run from topmost to bottom, so FIRST is the topmost sibling and NEXT is the one
    // just below.
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == siblings.begin() ? nullptr : *(it - 1);
    case GW_ENABLEDPOPUP:
      // Scanning from the top finds the topmost visible, enabled window that hwnd owns directly.
      for (HWND top : Manager().top_levels)
        if (Window* t = Find(top);
            t && t->owner == hwnd && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED))
          return top;
      return nullptr;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND WINAPI GetTopWindow(HWND hwnd) {
  if (!hwnd) return Manager().top_levels.empty() ? nullptr : Manager().top_levels.front();
  return GetWindow(hwnd, GW_CHILD);
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Lookup(hwnd);
  if (!w || w->is_desktop) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent ? w->parent : Desktop();
    case GA_ROOT:
      return TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
      HWND root = TopLevelOf(hwnd);
      // Follows owners upwards until a window has none: for a button in a dialog owned by a frame,
      // root goes from the dialog to the frame.
      for (Window* r = Find(root); r && r->owner; r = Find(root)) root = r->owner;
      return root;
    }
    default:
      return nullptr;
  }
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* w = Lookup(dialog);
  if (!w) return nullptr;
  // Searches direct children only, topmost first, so the topmost one wins when ids repeat.
  for (HWND child : w->children)
    if (Window* c = Find(child); c && static_cast<int>(c->id) == id) return child;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
  Window* w = Lookup(hwnd);
  if (!w || !w->parent) return 0;
  return static_cast<int>(w->id);
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  // The callback may create, destroy or restack windows, so a copy is walked and each handle is
  // checked again before it is passed on.
  std::vector<HWND> tops = Manager().top_levels;
  for (HWND top : tops)
    if (Find(top) && !proc(top, param)) break;
  return TRUE;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
  Window* w = Lookup(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      // Going through LONG sign-extends the style: with a 64-bit LONG_PTR, 0x80000000 comes back
      // as 0xFFFFFFFF80000000.
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->ex_style));
    case GWLP_ID:
      return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA:
      return w->user_data;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Lookup(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      const bool is_style = index == GWL_STYLE;
      // WM_STYLECHANGING may edit styleNew, and the edited value is what gets stored. The old
      // value is saved before the message goes out.
      STYLESTRUCT change{is_style ? w->style : w->ex_style, static_cast<DWORD>(value)};
      old = static_cast<LONG_PTR>(static_cast<LONG>(change.styleOld));
      Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
      if ((w = Find(hwnd)) == nullptr) return 0;
      if (is_style) {
        // WS_VISIBLE and WS_DISABLED change only through ShowWindow and EnableWindow's paths
        // in this layer's bookkeeping, but the bits follow the caller as on Win32.
        w->style = change.styleNew;
      } else {
        w->ex_style = change.styleNew;
      }
      Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
      return old;
    }
    case GWLP_ID:
      old = static_cast<LONG_PTR>(w->id);
      w->id = static_cast<UINT_PTR>(value);
      break;
    case GWLP_USERDATA:
      old = w->user_data;
      w->user_data = value;
      break;
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_HWNDPARENT:
      // For a child the value names a new parent, with SetParent's limits. For a top-level window
      // it names the owner, and a child handle is replaced by its top-level window.
      if (w->parent)
        return reinterpret_cast<LONG_PTR>(SetParent(hwnd, reinterpret_cast<HWND>(value)));
      old = reinterpret_cast<LONG_PTR>(w->owner);
      w->owner = TopLevelOf(reinterpret_cast<HWND>(value));
      break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index) {
  // Only the low 32 bits survive here and in SetWindowLongW, so pointer-sized values need the
  // LongPtr functions on 64-bit.
  return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

BOOL WINAPI SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  Window* w = Lookup(hwnd);
  if (!w || !name) return FALSE;
  const PropertyKey key(name);
  auto it = w->properties.find(key.view);
  if (it == w->properties.end())
    w->properties.emplace(PropertyName{key.view.hash, std::u16string(key.view.name)}, data);
  else
    it->second = data;
  return TRUE;
}

HANDLE WINAPI GetPropW(HWND hwnd, LPCWSTR name) {
  Window* w = Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->properties.find(PropertyKey(name).view);
  return it == w->properties.end() ? nullptr : it->second;
}

HANDLE WINAPI RemovePropW(HWND hwnd, LPCWSTR name) {
  Window* w = Find(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->properties.find(PropertyKey(name).view);
  if (it == w->properties.end()) return nullptr;
  HANDLE data = it->second;
  w->properties.erase(it);
  return data;
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!Lookup(hwnd)) return FALSE;
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int max_count) {
  if (!Lookup(hwnd) || !buffer || max_count <= 0) return 0;
  // Terminating the buffer first leaves an empty string if the window procedure writes nothing.
  buffer[0] = 0;
  return static_cast<int>(
      Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(max_count), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthW(HWND hwnd) {
  if (!Lookup(hwnd)) return 0;
  return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND WINAPI FindWindowW(LPCWSTR class_name, LPCWSTR window_name) {
  // The list runs topmost first, so the highest matching window is returned. A null class or
  // window name matches anything.
  for (HWND top : Manager().top_levels) {
    Window* w = Find(top);
    if (!w) continue;
    if (class_name) {
      std::u16string name = w->window_class->name;
      if (IS_INTRESOURCE(class_name)) {
        if (w->window_class->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(class_name)))
          continue;
      } else {
        WCHAR buffer[256];
        GetClassNameW(top, buffer, 256);
        std::u16string a = buffer, b = class_name;
        // Only A to Z are folded, so "Edit" matches "EDIT" but accented letters must match
        // exactly.
        auto fold = [](std::u16string s) {
          for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
          return s;
        };
        if (fold(a) != fold(b)) continue;
      }
    }
    if (window_name && w->text != window_name) continue;
    return top;
  }
  // Other processes' windows, as the backend knows them; their handles carry the backend's
  // id with the foreign tag so that ShowWindow and SetForegroundWindow can pass them on.
  if (platform::backend::Backend* b = platform::backend::Current()) {
    for (const platform::backend::ForeignWindow& f : b->ForeignWindows()) {
      if (window_name && f.title != window_name) continue;
      // A class given as an atom matches none of these windows, since they are compared by class
      // name only.
      if (class_name && (IS_INTRESOURCE(class_name) || f.class_name != class_name)) continue;
      return ForeignHandle(f.id);
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}
