/*
 * Keeps one process-wide table that maps numeric handles to windows and group names to lists of
 * windows, guarded by a single critical section. The public methods do their work under a
 * RegistryLock, so changes and lookups from different threads do not interleave. The table stores
 * plain pointers and owns no window. Giving up a handle and leaving a group are separate steps,
 * and neither implies the other.
 */
#include <skinui/bk_window_registry.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <skinui/bk_window.h>
#include <platform/no_destructor.h>

namespace {

class Registry {
 public:
  Registry() { InitializeCriticalSection(&lock_); }

  CRITICAL_SECTION lock_;
  std::unordered_map<UINT, CBkWindow*> windows_;
  UINT counter_ = 0;
  std::unordered_map<std::string, std::vector<CBkWindow*>> groups_;
};

Registry& TheRegistry() {
  static platform::NoDestructor<Registry> registry;
  return *registry;
}

// Holds the registry's lock for one operation.
class RegistryLock {
 public:
  RegistryLock() : registry_(TheRegistry()) { EnterCriticalSection(&registry_.lock_); }
  ~RegistryLock() { LeaveCriticalSection(&registry_.lock_); }
  Registry* operator->() { return &registry_; }

 private:
  Registry& registry_;
};

}  // namespace

UINT BkWindowRegistry::Register(CBkWindow* window) {
  if (window == nullptr) return 0;
  RegistryLock registry;
  // Incremented before use, so the first handle is 1 and 0 can stand for a null window.
  UINT handle = ++registry->counter_;
  registry->windows_[handle] = window;
  return handle;
}

void BkWindowRegistry::Unregister(UINT handle) {
  RegistryLock registry;
  registry->windows_.erase(handle);
}

CBkWindow* BkWindowRegistry::GetWindow(UINT handle) {
  RegistryLock registry;
  auto found = registry->windows_.find(handle);
  return found == registry->windows_.end() ? nullptr : found->second;
}

void BkWindowRegistry::AddToGroup(CBkWindow* window, const std::string& name) {
  RegistryLock registry;
  registry->groups_[name].push_back(window);
}

void BkWindowRegistry::RemoveFromGroup(CBkWindow* window, const std::string& name) {
  RegistryLock registry;
  auto found = registry->groups_.find(name);
  if (found == registry->groups_.end()) return;
  std::erase(found->second, window);
}

void BkWindowRegistry::CheckInGroup(CBkWindow* window, const std::string& name) {
  RegistryLock registry;
  // Window code runs here with the lock held. A critical section lets its owning thread enter
  // again, so a callback into the registry on this thread does not block.
  if (window != nullptr) window->ChangeState(ELEM_CHECKED, 0);
  auto found = registry->groups_.find(name);
  if (found == registry->groups_.end()) return;
  for (CBkWindow* member : found->second) {
    if (member == window || member == nullptr || !(member->GetState() & ELEM_CHECKED)) continue;
    member->ChangeState(0, ELEM_CHECKED);
    member->RequestRepaint(member->GetRect());
  }
}
