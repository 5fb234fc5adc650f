#include "store/leak_set.h"

#include <algorithm>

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
