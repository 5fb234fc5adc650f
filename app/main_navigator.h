// Navigators: who handles a named target. Nothing in the program starts a navigation; the
// module, the main window and the URL opener only answer.
#pragma once

#include <string>

class CMainNavigator {
 public:
  virtual ~CMainNavigator() = default;
  // The navigator that handles `name`, or null.
  virtual CMainNavigator* ResolveChild(const std::u16string& name) {
    (void)name;
    return nullptr;
  }
};

// Opens a name with the desktop's opener (xdg-open, the name as its one argument, no shell)
// and answers null.
class CUrlNavigator : public CMainNavigator {
 public:
  CMainNavigator* ResolveChild(const std::u16string& name) override;
};
