// Menus as data: the items a popup menu holds. Internal to the platform layer.
#pragma once

#include <string>
#include <vector>

#include <win32/windows.h>

namespace platform::controls {

struct MenuItem {
  UINT flags = 0;  // MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED ...
  UINT_PTR id = 0;
  std::u16string text;

  bool separator() const { return (flags & MF_SEPARATOR) != 0; }
  bool enabled() const { return !separator() && !(flags & (MF_GRAYED | MF_DISABLED)); }
};

struct Menu {
  std::vector<MenuItem> items;
};

// The menu behind a handle; null for a stale one.
Menu* FindMenu(HMENU menu);
// The position of an item given by command id or by position (MF_BYPOSITION); -1 if none.
int MenuItemIndex(const Menu& menu, UINT item, UINT flags);

}  // namespace platform::controls
