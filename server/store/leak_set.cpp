#include "store/leak_set.h"

#include <algorithm>
#include <vector>

namespace checkpass::server {

bool LeakSet::Contains(const Md5Digest& digest) const {
  for (const DigestSet& set : sets_) {
    if (set.Contains(digest)) return true;
  }
  AnyDigest wide{};
  std::copy(digest.begin(), digest.end(), wide.begin());
  for (const HashTable& table : tables_) {
    if (table.kind() == DigestKind::kMd5 && table.Contains(wide)) return true;
  }
  return false;
}

bool LeakSet::Holds(DigestKind kind) const {
  if (kind == DigestKind::kMd5 && !sets_.empty()) return true;
  return std::any_of(tables_.begin(), tables_.end(),
                     [kind](const HashTable& table) { return table.kind() == kind; });
}

std::uint64_t LeakSet::size(DigestKind kind) const {
  std::uint64_t total = 0;
  if (kind == DigestKind::kMd5) {
    for (const DigestSet& set : sets_) total += set.size();
  }
  for (const HashTable& table : tables_) {
    if (table.kind() == kind) total += table.size();
  }
  return total;
}

void LeakSet::CollectRange(DigestKind kind, std::uint32_t prefix,
                           std::vector<RangeEntry>& entries) const {
  entries.clear();
  std::size_t sources = 0;
  if (kind == DigestKind::kMd5) {
    for (const DigestSet& set : sets_) {
      ++sources;
      const auto [first, last] = set.RangeOf(prefix);
      for (std::size_t i = first; i < last; ++i) {
        RangeEntry& entry = entries.emplace_back();
        entry.digest = {};
        std::copy(set.digests()[i].begin(), set.digests()[i].end(), entry.digest.begin());
        entry.count = set.CountAt(i);
      }
    }
  }
  for (const HashTable& table : tables_) {
    if (table.kind() != kind) continue;
    ++sources;
    const auto [first, last] = table.RangeOf(prefix);
    for (std::uint32_t i = first; i < last; ++i) {
      entries.push_back({table.DigestAt(prefix, i), table.CountAt(i)});
    }
  }
  if (sources < 2) return;
  // Each source's run is sorted; several are merged here, once per request.
  std::sort(entries.begin(), entries.end(),
            [](const RangeEntry& a, const RangeEntry& b) { return a.digest < b.digest; });
  std::size_t kept = 0;
  for (const RangeEntry& entry : entries) {
    if (kept > 0 && entries[kept - 1].digest == entry.digest) {
      entries[kept - 1].count = AddCounts(entries[kept - 1].count, entry.count);
    } else {
      entries[kept++] = entry;
    }
  }
  entries.resize(kept);
}

// What one thread holds of a store: the set it last took and that set's generation. The
// thread holds in_use while a lease of its is out; a replacement takes it to drop the set.
struct LeakReaderSlot {
  std::mutex in_use;
  int depth = 0;  // leases out, nested; only the owning thread touches it
  std::uint64_t generation = 0;
  std::shared_ptr<const LeakSet> leaks;
};

namespace {

std::atomic<std::uint64_t> g_next_generation{1};

std::uint64_t NewGeneration() {
  return g_next_generation.fetch_add(1, std::memory_order_relaxed);
}

// Every thread's slot, for a replacement to visit. Never destroyed: threads may end after
// the static objects of the process are gone.
struct SlotRegistry {
  std::mutex mutex;
  std::vector<LeakReaderSlot*> slots;
};

SlotRegistry& Registry() {
  static auto* registry = new SlotRegistry;
  return *registry;
}

// The calling thread's slot, registered while the thread lives.
LeakReaderSlot& ThisThreadSlot() {
  struct Owner {
    Owner() {
      const std::lock_guard lock(Registry().mutex);
      Registry().slots.push_back(&slot);
    }
    ~Owner() {
      const std::lock_guard lock(Registry().mutex);
      std::erase(Registry().slots, &slot);
    }
    LeakReaderSlot slot;
  };
  thread_local Owner owner;
  return owner.slot;
}

}  // namespace

LeakStore::Lease::Lease(const LeakStore& store) : store_(store), slot_(ThisThreadSlot()) {
  if (slot_.depth++ == 0) slot_.in_use.lock();
  if (slot_.generation == store_.generation_.load(std::memory_order_acquire)) {
    leaks_ = slot_.leaks.get();
    return;
  }
  if (slot_.depth > 1) {
    // The thread's copy belongs to an outer lease, which must keep it.
    own_ = store_.Snapshot();
    leaks_ = own_.get();
    return;
  }
  {
    const std::lock_guard lock(store_.mutex_);
    slot_.leaks = store_.leaks_;
    slot_.generation = store_.generation_.load(std::memory_order_relaxed);
  }
  leaks_ = slot_.leaks.get();
}

LeakStore::Lease::~Lease() {
  if (--slot_.depth > 0) return;
  // Replaced while the lease ran: the copy goes now, not at the thread's next request.
  if (slot_.generation != store_.generation_.load(std::memory_order_acquire)) {
    slot_.leaks.reset();
    slot_.generation = 0;
  }
  slot_.in_use.unlock();
}

LeakStore::LeakStore(std::shared_ptr<const LeakSet> leaks)
    : leaks_(std::move(leaks)), generation_(NewGeneration()) {}

LeakStore::Lease LeakStore::Current() const {
  return Lease(*this);
}

std::shared_ptr<const LeakSet> LeakStore::Snapshot() const {
  const std::lock_guard lock(mutex_);
  return leaks_;
}

void LeakStore::Replace(std::shared_ptr<const LeakSet> leaks) {
  std::uint64_t replaced = 0;
  {
    const std::lock_guard lock(mutex_);
    replaced = generation_.load(std::memory_order_relaxed);
    leaks_.swap(leaks);
    generation_.store(NewGeneration(), std::memory_order_release);
  }
  leaks.reset();
  LeakReaderSlot& own = ThisThreadSlot();
  const std::lock_guard lock(Registry().mutex);
  for (LeakReaderSlot* slot : Registry().slots) {
    // This thread's own running lease drops its copy as it ends.
    if (slot == &own && own.depth > 0) continue;
    const std::lock_guard in_use(slot->in_use);
    if (slot->generation != replaced) continue;
    slot->leaks.reset();
    slot->generation = 0;
  }
}

}  // namespace checkpass::server
