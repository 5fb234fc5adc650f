// All leaked hashes the service answers from, of each kind: MD5 digests of text lists and
// version-3 indexes, each a DigestSet, and tables of any kind (text lists' SHA-1 and NTLM
// hashes, version-4 indexes), each a HashTable; and the store that hands the current set to
// requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "store/digest_kind.h"
#include "store/digest_set.h"
#include "store/hash_table.h"

namespace checkpass::server {

// A listed digest and how often it was seen.
struct RangeEntry {
  AnyDigest digest;  // the first DigestBytes(kind) bytes
  std::uint32_t count;
};

class LeakSet {
 public:
  LeakSet() = default;
  LeakSet(LeakSet&& other) noexcept
      : sets_(std::move(other.sets_)),
        tables_(std::move(other.tables_)),
        default_kind_(other.default_kind_),
        unusable_(other.unusable()) {}
  LeakSet& operator=(LeakSet&& other) noexcept {
    sets_ = std::move(other.sets_);
    tables_ = std::move(other.tables_);
    default_kind_ = other.default_kind_;
    unusable_.store(other.unusable(), std::memory_order_relaxed);
    return *this;
  }

  // MD5 digests.
  void Add(DigestSet set) { sets_.push_back(std::move(set)); }
  void Add(HashTable table) { tables_.push_back(std::move(table)); }

  // Whether the MD5 digest is listed.
  bool Contains(const Md5Digest& digest) const;

  // Whether any source holds hashes of the kind (an empty source holds its kind too).
  bool Holds(DigestKind kind) const;

  // Replaces entries with the hashes of the kind whose first 20 bits are prefix, in byte
  // order, a hash in several sources once with their counts added up.
  void CollectRange(DigestKind kind, std::uint32_t prefix, std::vector<RangeEntry>& entries) const;

  // Whether a mapped index under the set was written in place: it then answers nothing
  // (MarkUnusable), rather than answers that may be wrong.
  bool AnyChangedInPlace() const {
    for (const DigestSet& set : sets_) {
      if (set.ChangedInPlace()) return true;
    }
    for (const HashTable& table : tables_) {
      if (table.ChangedInPlace()) return true;
    }
    return false;
  }
  void MarkUnusable() const { unusable_.store(true, std::memory_order_relaxed); }
  bool unusable() const { return unusable_.load(std::memory_order_relaxed); }

  // Hashes of a kind held, counted once per source (a hash in two sources counts twice).
  std::uint64_t size(DigestKind kind) const;
  // Of the kind a request without a mode is answered with.
  std::uint64_t size() const { return size(default_kind_); }

  // The kind a range request without a mode asks for.
  DigestKind default_kind() const { return default_kind_; }
  void set_default_kind(DigestKind kind) { default_kind_ = kind; }

 private:
  std::vector<DigestSet> sets_;
  std::vector<HashTable> tables_;
  DigestKind default_kind_ = DigestKind::kMd5;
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
