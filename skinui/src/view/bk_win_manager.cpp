#include <skinui/bk_win_manager.h>

namespace {

// The process-wide table entry the design names: the first manager constructed.
BkWinManager* g_manager = nullptr;

}  // namespace

BkWinManager::BkWinManager() {
  ::InitializeCriticalSection(&lock_);
  if (!g_manager) g_manager = this;
}

BkWinManager::~BkWinManager() {
  if (g_manager == this) g_manager = nullptr;
  ::DeleteCriticalSection(&lock_);
}

BkWinManager* BkWinManager::GetInstance() {
  return g_manager;
}
