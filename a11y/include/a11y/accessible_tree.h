// What a window shows to assistive technology, as the window thread describes it, and the
// seam between the window framework and the accessibility bridge module that puts it on
// the desktop's accessibility bus (AT-SPI). The module is loaded at run time, only when the
// desktop has such a bus, so that the program neither links nor starts it otherwise.
// Plain types only: the module knows nothing of the framework.
#pragma once

#include <string>
#include <vector>

namespace a11y {

enum class Role {
  kLabel,         // static text
  kPasswordText,  // a masked edit box: its text is never exposed, only its length
  kEntry,         // an edit box
  kReadOnlyText,  // an edit box the user cannot change
  kCheckBox,
  kPushButton,
  kLiveRegion,  // a message area whose changes are announced
};

struct Node {
  unsigned id = 0;  // stable while the element lives
  Role role = Role::kLabel;
  std::string name;  // UTF-8, as every text here
  std::string description;
  // Label, entry and message text; for a password box as many bullets as it has characters.
  std::string text;
  bool enabled = true;
  bool focusable = false;
  bool focused = false;
  bool checked = false;
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
};

struct Tree {
  std::string title;
  bool active = false;
  int x = 0, y = 0, width = 0, height = 0;  // the window on the screen
  std::vector<Node> nodes;                  // in reading order
};

// The window side, called on the bridge's own thread.
class IAccessibleWindow {
 public:
  // The node's action (toggle a check box, press a button); the window carries it out on
  // its own thread later.
  virtual void DoAction(unsigned id) = 0;

 protected:
  ~IAccessibleWindow() = default;
};

// The bridge, called on the window thread.
class IAccessibleBridge {
 public:
  // The window's tree now; the bridge sends the desktop the changes as events.
  virtual void Update(const Tree& tree) = 0;
  // Leaves the bus and ends the bridge's thread; the window must not be called afterwards.
  virtual void Stop() = 0;

 protected:
  ~IAccessibleBridge() = default;
};

// The module's single export: starts the bridge for a window, or returns null.
using StartBridgeFunction = IAccessibleBridge* (*)(IAccessibleWindow* window);
inline constexpr const char* kStartBridgeExport = "CheckpassStartAccessibleBridge";

}  // namespace a11y
