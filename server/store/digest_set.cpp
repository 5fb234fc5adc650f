#include "store/digest_set.h"

#include <algorithm>

#include "store/digest_search.h"

namespace checkpass::server {

namespace {

bool KeyOrder(const Md5Digest& a, const Md5Digest& b) {
  return DigestKey(a) < DigestKey(b);
}

// The smallest key of a range: its 20 bits, then zeros.
DigestKey FirstKeyOf(std::uint32_t prefix) {
  return DigestKey(std::uint64_t{prefix} << 44, 0);
}

struct CountedDigest {
  Md5Digest digest;
  std::uint32_t count;
};

// Sorted digests with the number of times each appears, duplicates merged in place; the
// counts are made only when there is a duplicate.
std::vector<std::uint32_t> MergeSortedDuplicates(std::vector<Md5Digest>& digests) {
  if (std::adjacent_find(digests.begin(), digests.end()) == digests.end()) return {};
  // Exactly one count a distinct digest: growing the column would take twice that.
  std::size_t distinct = digests.empty() ? 0 : 1;
  for (std::size_t i = 1; i < digests.size(); ++i) distinct += digests[i] != digests[i - 1];
  std::vector<std::uint32_t> counts;
  counts.reserve(distinct);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < digests.size(); ++i) {
    if (kept > 0 && digests[kept - 1] == digests[i]) {
      counts.back() = AddCounts(counts.back(), 1);
    } else {
      digests[kept++] = digests[i];
      counts.push_back(1);
    }
  }
  digests.resize(kept);
  return counts;
}

// Sorts in place by the first byte into 256 runs (each digest moved once), then each run:
// no memory beyond the array, and a stop or a progress report between runs.
void SortDigests(std::vector<Md5Digest>& digests, const LoadControl& control) {
  std::size_t starts[257] = {};
  for (const Md5Digest& digest : digests) ++starts[digest[0] + 1];
  for (int b = 0; b < 256; ++b) starts[b + 1] += starts[b];
  std::size_t next[256];
  std::copy(starts, starts + 256, next);
  for (int b = 0; b < 256; ++b) {
    while (next[b] < starts[b + 1]) {
      Md5Digest held = digests[next[b]];
      while (held[0] != b) std::swap(held, digests[next[held[0]]++]);
      digests[next[b]++] = held;
    }
  }
  if (control.progress != nullptr) control.progress->Begin("sorting", 256);
  for (int b = 0; b < 256; ++b) {
    control.CheckStop();
    std::sort(digests.begin() + static_cast<std::ptrdiff_t>(starts[b]),
              digests.begin() + static_cast<std::ptrdiff_t>(starts[b + 1]), KeyOrder);
    if (control.progress != nullptr) {
      control.progress->Update(static_cast<std::uint64_t>(b) + 1, starts[b + 1], "digests sorted");
    }
  }
  if (control.progress != nullptr) control.progress->End();
}

}  // namespace

DigestSet DigestSet::Own(std::vector<Md5Digest> digests, std::vector<std::uint32_t> counts,
                         SpareRoom spare) {
  // Spare capacity (growth while reading, duplicates, comments) would cost more than the
  // digests themselves; an exactly sized vector is left as it is.
  if (spare == SpareRoom::kRelease) digests.shrink_to_fit();
  if (std::all_of(counts.begin(), counts.end(), [](std::uint32_t count) { return count == 1; })) {
    counts = {};
  }
  counts.shrink_to_fit();
  DigestSet set;
  set.owned_digests_ = std::move(digests);
  set.owned_counts_ = std::move(counts);
  set.digests_ = set.owned_digests_;
  set.counts_ = set.owned_counts_;
  return set;
}

DigestSet DigestSet::FromDigests(std::vector<Md5Digest> digests) {
  std::sort(digests.begin(), digests.end(), KeyOrder);
  digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
  return Own(std::move(digests), {});
}

DigestSet DigestSet::FromEntries(LeakEntries entries, SpareRoom spare, const LoadControl& control) {
  if (entries.counts.empty()) {
    SortDigests(entries.digests, control);
    std::vector<std::uint32_t> counts = MergeSortedDuplicates(entries.digests);
    return Own(std::move(entries.digests), std::move(counts), spare);
  }
  std::vector<CountedDigest> counted;
  counted.reserve(entries.digests.size());
  for (std::size_t i = 0; i < entries.digests.size(); ++i) {
    counted.push_back({entries.digests[i], entries.counts[i]});
  }
  entries = {};
  std::sort(counted.begin(), counted.end(), [](const CountedDigest& a, const CountedDigest& b) {
    return KeyOrder(a.digest, b.digest);
  });
  std::vector<Md5Digest> digests;
  std::vector<std::uint32_t> counts;
  for (const CountedDigest& entry : counted) {
    if (!digests.empty() && digests.back() == entry.digest) {
      counts.back() = AddCounts(counts.back(), entry.count);
    } else {
      digests.push_back(entry.digest);
      counts.push_back(entry.count);
    }
  }
  return Own(std::move(digests), std::move(counts));
}

DigestSet DigestSet::FromView(std::shared_ptr<const void> keep_alive,
                              std::span<const Md5Digest> digests,
                              std::span<const std::uint32_t> counts,
                              std::function<bool()> changed_in_place) {
  DigestSet set;
  set.changed_in_place_ = std::move(changed_in_place);
  set.keep_alive_ = std::move(keep_alive);
  set.digests_ = digests;
  set.counts_ = counts;
  return set;
}

bool DigestSet::Contains(const Md5Digest& digest) const {
  const DigestKey key(digest);
  const std::size_t at = DigestLowerBound(digests_.size(), key,
                                          [this](std::size_t i) { return DigestKey(digests_[i]); });
  return at < digests_.size() && DigestKey(digests_[at]) == key;
}

std::pair<std::size_t, std::size_t> DigestSet::RangeOf(std::uint32_t prefix) const {
  const std::size_t count = digests_.size();
  const auto key_at = [this](std::size_t i) { return DigestKey(digests_[i]); };
  const std::size_t first = DigestLowerBound(count, FirstKeyOf(prefix), key_at);
  if (prefix + 1 >= kRangeCount) return {first, count};
  // The run is short: gallop from its start to the first digest of the next prefix.
  return {first, GallopUp(first, count, FirstKeyOf(prefix + 1), key_at)};
}

}  // namespace checkpass::server
