// CreatePopupMenu, AppendMenuW and the other functions that build and read menus.
#include "controls/menu_data.h"

#include <cstring>
#include <memory>

#include "core/handle_table.h"

namespace platform::controls {
namespace {

// Menu handles live in a range of their own, apart from windows and drawing objects.
HandleTable<Menu>& Menus() {
  // Built on first use, so it does not depend on the order in which files initialise their
  // statics.
  static HandleTable<Menu> table(0x5E000000, 4);
  return table;
}

}  // namespace

Menu* FindMenu(HMENU menu) {
  return menu ? Menus().Find(HandleValue(menu)) : nullptr;
}

// A separator can be reached by position but not by id: AppendMenuW stores it with id 0, which a
// search for 0 would otherwise match. With duplicate ids the first wins.
int MenuItemIndex(const Menu& menu, UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) return item < menu.items.size() ? static_cast<int>(item) : -1;
  for (size_t i = 0; i < menu.items.size(); ++i)
    if (!menu.items[i].separator() && menu.items[i].id == item) return static_cast<int>(i);
  return -1;
}

}  // namespace platform::controls

using namespace platform;
using namespace platform::controls;

HMENU WINAPI CreatePopupMenu() {
  // Ownership passes to the table; DestroyMenu takes the entry out again.
  return MakeHandle<HMENU>(Menus().Add(std::make_unique<Menu>()));
}

BOOL WINAPI DestroyMenu(HMENU menu) {
  if (!menu || !Menus().Remove(HandleValue(menu))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU menu) {
  return FindMenu(menu) != nullptr;
}

BOOL WINAPI AppendMenuW(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text) {
  Menu* menu = FindMenu(handle);
  if (!menu || (flags & MF_POPUP)) {  // submenus are not made
    SetLastError(menu ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  MenuItem item;
  // Only these state bits are kept, so GetMenuState reports nothing else.
  item.flags = flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
  item.id = (flags & MF_SEPARATOR) ? 0 : id;
  // A separator keeps no text, and a null text leaves the item's empty.
  if (!(flags & MF_SEPARATOR) && text) item.text = text;
  menu->items.push_back(std::move(item));
  return TRUE;
}

BOOL WINAPI EnableMenuItem(HMENU handle, UINT item, UINT enable) {
  Menu* menu = FindMenu(handle);
  if (!menu) return -1;
  // enable does double duty: MF_BYPOSITION in it picks the lookup, while the grey and disable bits
  // are the new state.
  const int index = MenuItemIndex(*menu, item, enable);
  if (index < 0) return -1;
  MenuItem& target = menu->items[static_cast<size_t>(index)];
  const UINT previous = target.flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so passing neither enables the item. Other flags, such as
  // MF_CHECKED, survive.
  target.flags = (target.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(previous);
}

int WINAPI GetMenuItemCount(HMENU handle) {
  Menu* menu = FindMenu(handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU handle, int position) {
  Menu* menu = FindMenu(handle);
  // A separator yields 0, while 0xFFFFFFFF marks a bad handle or position.
  if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
    return 0xFFFFFFFFu;
  return static_cast<UINT>(menu->items[static_cast<size_t>(position)].id);
}

UINT WINAPI GetMenuState(HMENU handle, UINT item, UINT flags) {
  Menu* menu = FindMenu(handle);
  if (!menu) return 0xFFFFFFFFu;
  const int index = MenuItemIndex(*menu, item, flags);
  if (index < 0) return 0xFFFFFFFFu;
  return menu->items[static_cast<size_t>(index)].flags;
}

int WINAPI GetMenuStringW(HMENU handle, UINT item, LPWSTR buffer, int max_count, UINT flags) {
  Menu* menu = FindMenu(handle);
  if (!menu) return 0;
  const int index = MenuItemIndex(*menu, item, flags);
  if (index < 0) return 0;
  const std::u16string& text = menu->items[static_cast<size_t>(index)].text;
  // Without a buffer the full length is returned, not counting a terminator, so a caller can size
  // one.
  if (!buffer || max_count <= 0) return static_cast<int>(text.size());
  // Leaves room for the terminator: "Paste" with max_count 4 copies "Pas" and returns 3.
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(max_count - 1));
  std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<int>(n);
}
