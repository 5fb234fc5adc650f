// RegisterClassExW and friends. Class names compare without case. A class is known by its
// name alone: unlike Win32, two modules cannot register classes of the same name.
#include "window/window_classes.h"

#include <cstring>

namespace platform::window {
namespace {

// Keeps the registry of window classes in the shared WindowManager, keyed by the name with A to Z
// lowered, so "Button" and "BUTTON" meet at the key "button" while letters outside ASCII stay as
// they are. Registration checks the caller's structure, then copies it into a shared WindowClass
// that has both a name and a numeric atom. FindClass accepts either form, and unregistering and
// class queries go through it. Queries by window skip the registry and read the class that the
// window itself holds.
std::u16string Fold(LPCWSTR name) {
  std::u16string folded;
  for (; *name; ++name) {
    char16_t c = *name;
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    folded.push_back(c);
  }
  return folded;
}

bool ValidClass(const WNDCLASSEXW* wc) {
  // The order matters: wc is tested before its fields are read, and an integer posing as a name is
  // ruled out before its first character is read. An integer atom is therefore refused here,
  // though FindClass accepts one.
  return wc && wc->cbSize == sizeof(WNDCLASSEXW) && wc->lpfnWndProc && wc->lpszClassName &&
         (!IS_INTRESOURCE(wc->lpszClassName) && wc->lpszClassName[0] != 0);
}

ATOM Register(const WNDCLASSEXW& wc, bool system) {
  WindowManager& m = Manager();
  std::u16string key = Fold(wc.lpszClassName);
  // The duplicate test comes before next_atom moves on, so a refused registration uses up no atom
  // and leaves the existing class untouched.
  if (m.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc.lpszClassName;
  c->atom = m.next_atom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->icon_small = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  c->class_extra = wc.cbClsExtra;
  c->window_extra = wc.cbWndExtra;
  c->system = system;
  m.classes[key] = c;
  return c->atom;
}

}  // namespace

std::shared_ptr<WindowClass> FindClass(LPCWSTR name_or_atom) {
  if (!name_or_atom) return nullptr;
  WindowManager& m = Manager();
  if (IS_INTRESOURCE(name_or_atom)) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name_or_atom));
    // The map is keyed by name, so an atom is found by a linear walk. Lookup by name needs no
    // walk.
    for (auto& [key, c] : m.classes)
      if (c->atom == atom) return c;
    return nullptr;
  }
  auto it = m.classes.find(Fold(name_or_atom));
  return it == m.classes.end() ? nullptr : it->second;
}

ATOM RegisterSystemClass(const WNDCLASSEXW& wc) {
  if (!ValidClass(&wc)) return 0;
  return Register(wc, true);
}

}  // namespace platform::window

using namespace platform;
using namespace platform::window;

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!ValidClass(wc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc, false);
}

BOOL WINAPI UnregisterClassW(LPCWSTR class_name, HINSTANCE) {
  // The module handle is ignored, since the name or atom alone identifies a class. A system class
  // gets the same error as an unknown one.
  std::shared_ptr<WindowClass> c = FindClass(class_name);
  if (!c || c->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A class with live windows stays registered, as on Win32.
  bool in_use = false;
  Manager().windows.ForEach([&](std::uintptr_t, Window* w) {
    // Windows share the registered object itself, so comparing pointers is enough to find a user
    // of this class.
    if (w->window_class == c) in_use = true;
  });
  if (in_use) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // The key is rebuilt from the stored name because class_name may be an atom, which Fold could
  // not read.
  Manager().classes.erase(Fold(c->name.c_str()));
  return TRUE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR class_name, LPWNDCLASSEXW wc) {
  std::shared_ptr<WindowClass> c = FindClass(class_name);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  wc->cbSize = sizeof(WNDCLASSEXW);
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->class_extra;
  wc->cbWndExtra = c->window_extra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = nullptr;
  // This points into the registry's own string, not a copy. The caller must not use it after the
  // class is unregistered.
  wc->lpszClassName = c->name.c_str();
  wc->hIconSm = c->icon_small;
  return c->atom;
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR buffer, int max_count) {
  Window* w = Lookup(hwnd);
  if (!w || !buffer || max_count <= 0) return 0;
  const std::u16string& name = w->window_class->name;
  // max_count includes the terminator. With "Button" and a max_count of 4, n is min(6, 3) = 3, so
  // the buffer gets "But" plus a zero and 3 is returned.
  const int n = std::min<int>(static_cast<int>(name.size()), max_count - 1);
  std::memcpy(buffer, name.data(), static_cast<size_t>(n) * sizeof(char16_t));
  buffer[n] = 0;
  return n;
}

ULONG_PTR WINAPI GetClassLongPtrW(HWND hwnd, int index) {
  Window* w = Lookup(hwnd);
  if (!w) return 0;
  const WindowClass& c = *w->window_class;
  switch (index) {
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM:
      return reinterpret_cast<ULONG_PTR>(c.icon_small);
    case GCLP_HMODULE:
      return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE:
      return c.style;
    case GCL_CBWNDEXTRA:
      return static_cast<ULONG_PTR>(c.window_extra);
    case GCL_CBCLSEXTRA:
      return static_cast<ULONG_PTR>(c.class_extra);
    default:
      // Zero can also be a real value, such as a class without an icon, so the error code is what
      // marks an unknown index.
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}
