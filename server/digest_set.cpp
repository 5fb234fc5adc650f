#include "digest_set.h"

#include <algorithm>

#include "digest_search.h"

namespace checkpass::server {

DigestSet DigestSet::FromDigests(std::vector<Md5Digest> digests) {
  std::sort(digests.begin(), digests.end(),
            [](const Md5Digest& a, const Md5Digest& b) { return DigestKey(a) < DigestKey(b); });
  digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
  // Spare capacity (growth while reading, duplicates, comments) would cost more than 16
  // bytes a digest; an exactly sized vector is left as it is.
  digests.shrink_to_fit();
  DigestSet set;
  set.owned_digests_ = std::move(digests);
  set.digests_ = set.owned_digests_;
  return set;
}

DigestSet DigestSet::FromView(std::shared_ptr<const void> keep_alive,
                              std::span<const Md5Digest> digests) {
  DigestSet set;
  set.keep_alive_ = std::move(keep_alive);
  set.digests_ = digests;
  return set;
}

bool DigestSet::Contains(const Md5Digest& digest) const {
  const DigestKey key(digest);
  const std::size_t at = DigestLowerBound(digests_.size(), key,
                                          [this](std::size_t i) { return DigestKey(digests_[i]); });
  return at < digests_.size() && DigestKey(digests_[at]) == key;
}

}  // namespace checkpass::server
