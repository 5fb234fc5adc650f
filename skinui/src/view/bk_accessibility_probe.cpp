// Whether a desktop session runs an accessibility bus without saying so in the environment
// (GNOME starts it at login): its launcher owns org.a11y.Bus on the session bus. libdbus is
// loaded for the one question, on a thread of its own, so that the window never waits for
// the answer; nothing is started on the bus by asking.
#include <dbus/dbus.h>

#include <cstdlib>
#include <string_view>
#include <string_view>
#include <thread>

#include <skinui/bk_accessible_bridge.h>

namespace {

struct DbusFunctions {
  void (*error_init)(DBusError*) = nullptr;
  void (*error_free)(DBusError*) = nullptr;
  DBusConnection* (*bus_get_private)(DBusBusType, DBusError*) = nullptr;
  dbus_bool_t (*name_has_owner)(DBusConnection*, const char*, DBusError*) = nullptr;
  void (*connection_close)(DBusConnection*) = nullptr;
  void (*connection_unref)(DBusConnection*) = nullptr;
};

template <class Function>
bool Find(HMODULE library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::GetProcAddress(library, name));
  return function != nullptr;
}

bool AccessibilityBusOwned() {
  HMODULE library = ::LoadLibraryW(u"libdbus-1.so.3");
  if (!library) return false;
  DbusFunctions f;
  if (!Find(library, "dbus_error_init", f.error_init) ||
      !Find(library, "dbus_error_free", f.error_free) ||
      !Find(library, "dbus_bus_get_private", f.bus_get_private) ||
      !Find(library, "dbus_bus_name_has_owner", f.name_has_owner) ||
      !Find(library, "dbus_connection_close", f.connection_close) ||
      !Find(library, "dbus_connection_unref", f.connection_unref))
    return false;
  DBusError error;
  f.error_init(&error);
  DBusConnection* bus = f.bus_get_private(DBUS_BUS_SESSION, &error);
  bool owned = false;
  if (bus) {
    owned = f.name_has_owner(bus, "org.a11y.Bus", &error) != 0;
    f.connection_close(bus);
    f.connection_unref(bus);
  }
  f.error_free(&error);
  return owned;
}

}  // namespace

void BkProbeAccessibilityBus(HWND dialog) {
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* off = std::getenv("NO_AT_BRIDGE");
  if (!session || !*session || (off && std::string_view(off) == "1")) return;
  // The thread holds nothing but the window's handle, which stays safe to post to after
  // the window is gone; a bus slow to answer keeps only this thread waiting.
  std::thread([dialog] {
    if (AccessibilityBusOwned()) ::PostMessageW(dialog, WM_BKACCESSIBLE_BUS_FOUND, 0, 0);
  }).detach();
}
