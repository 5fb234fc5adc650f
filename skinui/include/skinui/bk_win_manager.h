// The process-wide window manager: the current modal skinned window and the lock under
// which element trees are drawn.
#pragma once

#include <win32/windows.h>

class BkWinManager {
 public:
  BkWinManager();
  virtual ~BkWinManager();
  BkWinManager(const BkWinManager&) = delete;
  BkWinManager& operator=(const BkWinManager&) = delete;

  // The first manager constructed in the process, until it is destroyed; else null.
  static BkWinManager* GetInstance();

  HWND GetModalWindow() const { return modal_; }
  HWND SetModalWindow(HWND window) {
    HWND previous = modal_;
    modal_ = window;
    return previous;
  }
  void EnterLock() { ::EnterCriticalSection(&lock_); }
  void LeaveLock() { ::LeaveCriticalSection(&lock_); }

 private:
  HWND modal_ = nullptr;
  CRITICAL_SECTION lock_;
};

// Holds the manager's lock for a scope when a manager exists.
class BkWinManagerLock {
 public:
  BkWinManagerLock() : manager_(BkWinManager::GetInstance()) {
    if (manager_) manager_->EnterLock();
  }
  ~BkWinManagerLock() {
    if (manager_) manager_->LeaveLock();
  }
  BkWinManagerLock(const BkWinManagerLock&) = delete;
  BkWinManagerLock& operator=(const BkWinManagerLock&) = delete;

 private:
  BkWinManager* manager_;
};
