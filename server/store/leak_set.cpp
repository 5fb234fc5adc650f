#include "store/leak_set.h"

#include <algorithm>

#include "store/digest_search.h"

namespace checkpass::server {

void LeakSet::CollectRange(std::uint32_t prefix, std::vector<RangeEntry>& entries) const {
  entries.clear();
  for (const DigestSet& set : sets_) {
    const auto [first, last] = set.RangeOf(prefix);
    for (std::size_t i = first; i < last; ++i) {
      entries.push_back({set.digests()[i], set.CountAt(i)});
    }
  }
  if (sets_.size() < 2) return;
  // Each source's run is sorted; several are merged here, once per request.
  std::sort(entries.begin(), entries.end(), [](const RangeEntry& a, const RangeEntry& b) {
    return DigestKey(a.digest) < DigestKey(b.digest);
  });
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

namespace {

std::atomic<std::uint64_t> g_next_generation{1};

std::uint64_t NewGeneration() {
  return g_next_generation.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

LeakStore::LeakStore(std::shared_ptr<const LeakSet> leaks)
    : leaks_(std::move(leaks)), generation_(NewGeneration()) {}

const LeakSet& LeakStore::Current() const {
  struct Taken {
    std::uint64_t generation = 0;
    std::shared_ptr<const LeakSet> leaks;
  };
  thread_local Taken taken;
  if (taken.generation != generation_.load(std::memory_order_acquire)) {
    const std::lock_guard lock(mutex_);
    taken.leaks = leaks_;
    taken.generation = generation_.load(std::memory_order_relaxed);
  }
  return *taken.leaks;
}

std::shared_ptr<const LeakSet> LeakStore::Snapshot() const {
  const std::lock_guard lock(mutex_);
  return leaks_;
}

void LeakStore::Replace(std::shared_ptr<const LeakSet> leaks) {
  const std::lock_guard lock(mutex_);
  leaks_ = std::move(leaks);
  generation_.store(NewGeneration(), std::memory_order_release);
}

}  // namespace checkpass::server
