// Hashes in any order into one sorted table, in bounded memory: hashes are gathered in a
// buffer of a chosen size; a full buffer is sorted and written out as a table (a run), and
// the runs are merged at the end. Hashes that arrive in order (a sorted list, a folder of
// ranges) go straight into the table, with no buffer and no sort; the first one out of
// order turns what was written so far into the first run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/digest_kind.h"
#include "store/hash_table.h"
#include "store/load_control.h"

namespace checkpass::server {

// What receives the hashes read from a list.
class HashSink {
 public:
  virtual void Add(const AnyDigest& digest, std::uint32_t count) = 0;

 protected:
  ~HashSink() = default;
};

// One table being written, and then read back.
class TableOutput {
 public:
  virtual ~TableOutput() = default;
  virtual ByteSink& sink() = 0;
  // The finished table, to read.
  virtual HashTable Open() = 0;
};

// Where the sorter writes its tables: the final one and the runs.
class TableStorage {
 public:
  virtual ~TableStorage() = default;
  virtual std::unique_ptr<TableOutput> Create() = 0;
};

// Tables kept in memory.
class MemoryTableStorage final : public TableStorage {
 public:
  std::unique_ptr<TableOutput> Create() override;
};

struct SortOptions {
  // Memory for the whole build: the buffer of hashes takes this less 128 MiB, which the
  // rest (directories, large counts, pages of the runs) stays within.
  std::uint64_t memory_bytes = std::uint64_t{1} << 30;
  unsigned threads = 4;  // for sorting a full buffer
};

class HashSorter final : public HashSink {
 public:
  HashSorter(DigestKind kind, TableStorage& storage, SortOptions options = {},
             const LoadControl& control = {});
  ~HashSorter();
  HashSorter(const HashSorter&) = delete;
  HashSorter& operator=(const HashSorter&) = delete;

  void Add(const AnyDigest& digest, std::uint32_t count) override;
  // The table of every hash added, with the counts of equal hashes added up.
  std::unique_ptr<TableOutput> Finish();

  // Hashes received so far, and runs written.
  std::uint64_t received() const;
  std::size_t runs() const;

  class Core;

 private:
  std::unique_ptr<Core> core_;
};

}  // namespace checkpass::server
