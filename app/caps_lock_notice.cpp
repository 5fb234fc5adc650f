/*
 * Stores each message even while the notice covers it, so that ending the notice can return the
 * latest one; both calls return references to the object's own strings.
 */
#include "caps_lock_notice.h"

#include <utility>

CapsLockNotice::CapsLockNotice(std::u16string notice, std::u16string about)
    : notice_(std::move(notice)), about_(std::move(about)) {}

const std::u16string& CapsLockNotice::OnMessage(const std::u16string& markup) {
  message_ = markup;
  if (shown_ && markup != about_) shown_ = false;
  return shown_ ? notice_ : message_;
}

const std::u16string& CapsLockNotice::OnCapsLock(bool on) {
  // A table without the notice's text shows nothing new.
  shown_ = on && !notice_.empty();
  return shown_ ? notice_ : message_;
}
