// The digests read from leak lists before they become a set, with how often each was seen
// when a list says so ("DIGEST:COUNT" lines).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "store/digest.h"

namespace checkpass::server {

// Counts beyond this are kept as this.
inline constexpr std::uint32_t kMaxLeakCount = std::numeric_limits<std::uint32_t>::max();

inline std::uint32_t AddCounts(std::uint32_t a, std::uint32_t b) {
  return a > kMaxLeakCount - b ? kMaxLeakCount : a + b;
}

struct LeakEntries {
  std::vector<Md5Digest> digests;
  // One count a digest once any line gave a count; while empty, every line counts 1.
  std::vector<std::uint32_t> counts;

  void Add(const Md5Digest& digest) {
    digests.push_back(digest);
    if (!counts.empty()) counts.push_back(1);
  }
  void Add(const Md5Digest& digest, std::uint32_t count) {
    if (counts.empty()) counts.assign(digests.size(), 1);
    digests.push_back(digest);
    counts.push_back(count);
  }
  void Reserve(std::size_t more) { digests.reserve(digests.size() + more); }
};

}  // namespace checkpass::server
