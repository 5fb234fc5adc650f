// All leaked digests the service answers from: the digests of its text lists and any
// mapped indexes, each a DigestSet.
#pragma once

#include <vector>

#include "digest_set.h"

namespace checkpass::server {

class LeakSet {
 public:
  void Add(DigestSet set) { sets_.push_back(std::move(set)); }

  bool Contains(const Md5Digest& digest) const {
    for (const DigestSet& set : sets_) {
      if (set.Contains(digest)) return true;
    }
    return false;
  }

  // Digests held, counted once per source (a digest in two sources counts twice).
  std::uint64_t size() const {
    std::uint64_t total = 0;
    for (const DigestSet& set : sets_) total += set.size();
    return total;
  }

 private:
  std::vector<DigestSet> sets_;
};

}  // namespace checkpass::server
