// The process-wide element registry: handles and named groups, under one lock.
#pragma once

#include <string>

#include <win32/windows.h>

class CBkWindow;

class BkWindowRegistry {
 public:
  // A new handle (1, 2, 3 ..., never reused); 0 for a null window.
  static UINT Register(CBkWindow* window);
  static void Unregister(UINT handle);
  // The live element of that handle, or null.
  static CBkWindow* GetWindow(UINT handle);
  static void AddToGroup(CBkWindow* window, const std::string& name);
  static void RemoveFromGroup(CBkWindow* window, const std::string& name);
  // Checks `window` and unchecks (and repaints) every other checked member of the group.
  static void CheckInGroup(CBkWindow* window, const std::string& name);
};
