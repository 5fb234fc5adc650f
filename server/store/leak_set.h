// All leaked digests the service answers from: the digests of its text lists and any
// mapped indexes, each a DigestSet; and the store that hands the current one to requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "store/digest_set.h"

namespace checkpass::server {

// A listed digest and how often it was seen.
struct RangeEntry {
  Md5Digest digest;
  std::uint32_t count;
};

class LeakSet {
 public:
  LeakSet() = default;
  LeakSet(LeakSet&& other) noexcept : sets_(std::move(other.sets_)), unusable_(other.unusable()) {}
  LeakSet& operator=(LeakSet&& other) noexcept {
    sets_ = std::move(other.sets_);
    unusable_.store(other.unusable(), std::memory_order_relaxed);
    return *this;
  }

  void Add(DigestSet set) { sets_.push_back(std::move(set)); }

  bool Contains(const Md5Digest& digest) const {
    for (const DigestSet& set : sets_) {
      if (set.Contains(digest)) return true;
    }
    return false;
  }

  // Replaces entries with the digests whose first 20 bits are prefix, in byte order, a
  // digest in several sources once with their counts added up.
  void CollectRange(std::uint32_t prefix, std::vector<RangeEntry>& entries) const;

  // Whether a mapped index under the set was written in place: it then answers nothing
  // (MarkUnusable), rather than answers that may be wrong.
  bool AnyChangedInPlace() const {
    for (const DigestSet& set : sets_) {
      if (set.ChangedInPlace()) return true;
    }
    return false;
  }
  void MarkUnusable() const { unusable_.store(true, std::memory_order_relaxed); }
  bool unusable() const { return unusable_.load(std::memory_order_relaxed); }

  // Digests held, counted once per source (a digest in two sources counts twice).
  std::uint64_t size() const {
    std::uint64_t total = 0;
    for (const DigestSet& set : sets_) total += set.size();
    return total;
  }

 private:
  std::vector<DigestSet> sets_;
  mutable std::atomic<bool> unusable_{false};
};

struct LeakReaderSlot;

// The leak set being served, replaceable while requests run (a reloaded index). Each thread
// keeps the set it last took, with the set's generation: taking the current set is then one
// read of the generation, shared by every thread without being written, and a lock that
// only that thread and a replacement take, instead of a reference count that every request
// on every thread would write. A replacement waits for the leases running on other threads
// and drops every thread's copy of the replaced set, so that none holds it (its mapped
// file, its disk space) past the requests that were running.
class LeakStore {
 public:
  // The set current when it was taken, for one request on the thread that took it: it
  // holds until the lease ends. Leases nest on a thread.
  class Lease {
   public:
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    const LeakSet& operator*() const { return *leaks_; }
    const LeakSet* operator->() const { return leaks_; }

   private:
    friend class LeakStore;
    explicit Lease(const LeakStore& store);

    const LeakStore& store_;
    LeakReaderSlot& slot_;
    const LeakSet* leaks_ = nullptr;
    // A nested lease that finds the thread's copy out of date keeps its own.
    std::shared_ptr<const LeakSet> own_;
  };

  explicit LeakStore(std::shared_ptr<const LeakSet> leaks);
  explicit LeakStore(LeakSet leaks)
      : LeakStore(std::make_shared<const LeakSet>(std::move(leaks))) {}
  LeakStore(const LeakStore&) = delete;
  LeakStore& operator=(const LeakStore&) = delete;

  // The current set, for one request (see Lease).
  Lease Current() const;
  // The current set, for as long as the caller keeps it.
  std::shared_ptr<const LeakSet> Snapshot() const;
  // Swaps in leaks; returns once no thread holds the replaced set, waiting for the leases
  // of other threads that are running (a lease of the calling thread drops it as it ends).
  void Replace(std::shared_ptr<const LeakSet> leaks);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const LeakSet> leaks_;
  // Unique across every store of the process, so that no thread mistakes a new store at a
  // reused address for the one it took a set from.
  std::atomic<std::uint64_t> generation_;
};

}  // namespace checkpass::server
