// Process-wide table that maps opaque handle values to the objects behind them. Handle
// values are never reused, so a stale handle finds nothing instead of a newer object.
//
// Lookups are the hot path (thousands a keystroke, nearly all on the thread that made the
// handles): each thread keeps a small cache of the handles it looked up, valid as long as
// nothing that maps to the same cache slot was removed from the table since, so that a
// repeated lookup takes no lock even while short-lived objects come and go.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace platform {

template <class Object>
class HandleTable {
 public:
  // Takes ownership and returns the new handle value (never 0).
  std::uintptr_t Add(std::unique_ptr<Object> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uintptr_t value = next_;
    next_ += step_;
    objects_.emplace(value, std::move(object));
    return value;
  }

  // The object, or null for a value that names no live object.
  Object* Find(std::uintptr_t value) const {
    const std::size_t index = SlotOf(value);
    const std::uint64_t generation = removals_[index].load(std::memory_order_acquire);
    CacheSlot& slot = Cache()[index];
    if (slot.table == this && slot.value == value && slot.generation == generation)
      return slot.object;
    Object* object = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = objects_.find(value);
      if (it != objects_.end()) object = it->second.get();
    }
    if (object) slot = CacheSlot{this, value, object, generation};
    return object;
  }

  // Runs use(object) under the table's lock, so that the object cannot be removed and
  // destroyed by another thread meanwhile; false for a value that names no live object.
  template <class Use>
  bool Visit(std::uintptr_t value, Use&& use) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(value);
    if (it == objects_.end()) return false;
    use(*it->second);
    return true;
  }

  // Removes and returns the object (null when the value is stale).
  std::unique_ptr<Object> Remove(std::uintptr_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(value);
    if (it == objects_.end()) return nullptr;
    std::unique_ptr<Object> object = std::move(it->second);
    objects_.erase(it);
    // Every thread's cached lookups of this value (and of the others in its slot) are void
    // from now on.
    removals_[SlotOf(value)].fetch_add(1, std::memory_order_acq_rel);
    return object;
  }

  template <class Fn>
  void ForEach(Fn&& fn) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [value, object] : objects_) fn(value, object.get());
  }

  // first: the first value handed out; step: distance between values. Distinct tables can
  // use distinct ranges so that a handle of one kind never names an object of another.
  explicit HandleTable(std::uintptr_t first = 0x10000, std::uintptr_t step = 4)
      : next_(first), step_(step) {
    const std::uint64_t base = NewGenerationBase();
    for (auto& removals : removals_) removals.store(base, std::memory_order_relaxed);
  }

 private:
  static constexpr std::size_t kCacheSlots = 256;
  static std::size_t SlotOf(std::uintptr_t value) { return (value / 4) % kCacheSlots; }
  struct CacheSlot {
    const HandleTable* table = nullptr;
    std::uintptr_t value = 0;
    Object* object = nullptr;
    std::uint64_t generation = 0;
  };
  static CacheSlot* Cache() {
    thread_local CacheSlot slots[kCacheSlots];
    return slots;
  }
  // Each table counts from a base of its own, so that a table made where an old one was
  // never matches the old one's cached lookups.
  static std::uint64_t NewGenerationBase() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed) << 40;
  }

  std::atomic<std::uint64_t> removals_[kCacheSlots];  // removals per cache slot
  mutable std::mutex mutex_;
  std::unordered_map<std::uintptr_t, std::unique_ptr<Object>> objects_;
  std::uintptr_t next_;
  std::uintptr_t step_;
};

template <class Handle>
inline std::uintptr_t HandleValue(Handle h) {
  return reinterpret_cast<std::uintptr_t>(h);
}

template <class Handle>
inline Handle MakeHandle(std::uintptr_t value) {
  return reinterpret_cast<Handle>(value);
}

}  // namespace platform
