// The message area's Caps Lock notice: while the password box has the focus with Caps Lock
// on, the area says so. The about message that typing puts up stays under the notice;
// any other message (a verdict, a failure, the query under way) answers the user and
// replaces it. When Caps Lock goes off or the box loses the focus, the last message
// comes back.
#pragma once

#include <string>

#include <win32/types.h>

// The notice's text in the program's string table.
inline constexpr UINT kStringCapsLockOn = 32;

class CapsLockNotice {
 public:
  CapsLockNotice(std::u16string notice, std::u16string about);

  // The owner asked for `markup`; the markup the area shows now.
  const std::u16string& OnMessage(const std::u16string& markup);
  // The notice starts (true) or ends (false); the markup the area shows now.
  const std::u16string& OnCapsLock(bool on);
  bool Shown() const { return shown_; }

 private:
  std::u16string notice_;
  std::u16string about_;
  std::u16string message_;
  bool shown_ = false;
};
