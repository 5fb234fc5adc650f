/*
 * Turns a stream of digests and counts into one sorted hash table by an external merge sort. Input
 * that arrives in order streams straight into a table. The first digest below its predecessor
 * makes that table the first run; from then on records gather in a buffer, which is sorted and
 * written as a further run when full. Finish merges the runs and the sorted rest of the buffer
 * through a heap. Each Add must come before the single Finish, and the storage must outlive the
 * sorter.
 */
#include "store/hash_sorter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <queue>
#include <thread>

namespace checkpass::server {

namespace {

class MemoryTableOutput final : public TableOutput {
 public:
  ByteSink& sink() override { return *sink_; }
  HashTable Open() override {
    const std::vector<std::byte>& bytes = sink_->bytes();
    // The table is given a pointer into the sink's vector, which a later Write could move, so Open
    // belongs after the last write. Passing sink_ along shares its ownership.
    return HashTable::FromImage(sink_, bytes.data(), bytes.size());
  }

 private:
  std::shared_ptr<MemorySink> sink_ = std::make_shared<MemorySink>();
};

// How often a long loop looks at the stop flag and reports progress.
constexpr std::uint64_t kCheckEvery = std::uint64_t{1} << 16;
// Room the build needs beside the buffer: writers' directories and large counts, the pages
// of the runs being merged.
constexpr std::uint64_t kOverheadBytes = std::uint64_t{128} << 20;
// Records of a run already merged are dropped from memory in steps of this many.
constexpr std::uint32_t kReleaseStep = 1u << 16;
// Buffers up to this size are taken whole when the sort begins; past it (memory without a
// bound) the buffer grows as it fills.
constexpr std::uint64_t kLargestReserve = std::uint64_t{64} << 30;

// The count needs no padding after either width: a record takes 20 bytes for W = 16 and 24 for W =
// 20.
template <std::size_t W>
struct Record {
  std::array<std::uint8_t, W> digest;
  std::uint32_t count;
};

// Byte order of the digests, read as big-endian words.
template <std::size_t W>
bool DigestLess(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  for (std::size_t at = 0; at + 8 <= W; at += 8) {
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    // Equality needs no swap; only the first differing word is swapped, which puts its first byte
    // in the most significant place.
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y);
  }
  // For W = 20 the loop covers bytes 0 to 15, and this compares the last four.
  if constexpr (W % 8 != 0) {
    std::uint32_t u = 0;
    std::uint32_t v = 0;
    std::memcpy(&u, a + W - 4, 4);
    std::memcpy(&v, b + W - 4, 4);
    return __builtin_bswap32(u) < __builtin_bswap32(v);
  }
  return false;
}

AnyDigest Widen(const std::uint8_t* bytes, std::size_t width) {
  AnyDigest digest{};
  std::memcpy(digest.data(), bytes, width);
  return digest;
}

}  // namespace

std::unique_ptr<TableOutput> MemoryTableStorage::Create() {
  return std::make_unique<MemoryTableOutput>();
}

// Hides the digest width from HashSorter, which picks one of two template instances when it is
// made.
class HashSorter::Core {
 public:
  virtual ~Core() = default;
  virtual void Add(const AnyDigest& digest, std::uint32_t count) = 0;
  virtual std::unique_ptr<TableOutput> Finish() = 0;
  std::uint64_t received = 0;
  std::size_t runs = 0;
};

namespace {

template <std::size_t W>
class SorterCore final : public HashSorter::Core {
 public:
  SorterCore(DigestKind kind, TableStorage& storage, SortOptions options,
             const LoadControl& control)
      : kind_(kind), storage_(storage), options_(options), control_(control) {
    // Above 256 MiB the fixed overhead is taken off, below that half is kept. With 1 GiB, 896 MiB
    // remain, or 46,976,204 records of 20 bytes.
    const std::uint64_t room = options.memory_bytes > 2 * kOverheadBytes
                                   ? options.memory_bytes - kOverheadBytes
                                   : options.memory_bytes / 2;
    capacity_ = std::max<std::uint64_t>(room / sizeof(Record<W>), 1024);
    streamed_ = storage_.Create();
    writer_ = std::make_unique<HashTableWriter>(kind_, streamed_->sink());
  }

  void Add(const AnyDigest& digest, std::uint32_t count) override {
    if (++received % kCheckEvery == 0) control_.CheckStop();
    if (writer_ != nullptr) {
      // An equal digest is still in order, so repeats go to the writer one after another, each
      // with its own count.
      if (received == 1 || !DigestLess<W>(digest.data(), last_.data())) {
        last_ = digest;
        writer_->Add(digest, count);
        return;
      }
      // Out of order: what is written so far becomes the first run.
      writer_->Finish();
      // A null writer_ is what marks the switch: Add never streams again, and Finish takes the
      // merge path.
      writer_.reset();
      runs_.push_back(std::move(streamed_));
      ++runs;
      // A bounded build takes its whole buffer at once: growing it would copy it.
      if (options_.memory_bytes <= kLargestReserve) buffer_.reserve(capacity_);
    }
    // Checked before the append, so a full buffer is written only when another record follows, and
    // the buffer is never empty when Finish merges.
    if (buffer_.size() == capacity_) WriteRun();
    Record<W>& record = buffer_.emplace_back();
    std::memcpy(record.digest.data(), digest.data(), W);
    record.count = count;
  }

  std::unique_ptr<TableOutput> Finish() override {
    // Input that stayed in order, or no input at all, is already a finished table and needs no
    // merge.
    if (writer_ != nullptr) {
      writer_->Finish();
      writer_.reset();
      return std::move(streamed_);
    }
    SortBuffer();
    return Merge();
  }

 private:
  // Sorts by the first byte in place into 256 buckets (each record moved once), then the
  // buckets on several threads.
  void SortBuffer() {
    // Counts are stored one place up, so that after the summing bucket b spans starts[b] to
    // starts[b + 1]. Two records with first byte 0 and one with 2 give 0, 2, 2, 3.
    std::size_t starts[257] = {};
    for (const Record<W>& record : buffer_) ++starts[record.digest[0] + 1];
    for (int b = 0; b < 256; ++b) starts[b + 1] += starts[b];
    std::size_t next[256];
    std::copy(starts, starts + 256, next);
    for (int b = 0; b < 256; ++b) {
      while (next[b] < starts[b + 1]) {
        // Lifting this record out leaves a hole. Each swap puts the held record in its own bucket
        // and picks up the one there, until one that belongs to b fills the hole.
        Record<W> held = buffer_[next[b]];
        while (held.digest[0] != b) std::swap(held, buffer_[next[held.digest[0]]++]);
        buffer_[next[b]++] = held;
      }
    }
    control_.CheckStop();
    // Each bucket number is handed out once and the buckets do not overlap, so the threads sort
    // without a lock.
    std::atomic<int> bucket{0};
    std::atomic<bool> stopped{false};
    const auto sort_buckets = [&] {
      for (int b = bucket++; b < 256; b = bucket++) {
        // A helper only sets a flag, because an exception leaving a thread's function would
        // terminate the process; CheckStop runs on the calling thread after the joins.
        if (control_.stop != nullptr && control_.stop->load(std::memory_order_relaxed)) {
          stopped = true;
          return;
        }
        std::sort(buffer_.begin() + static_cast<std::ptrdiff_t>(starts[b]),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(starts[b + 1]),
                  [](const Record<W>& x, const Record<W>& y) {
                    return DigestLess<W>(x.digest.data(), y.digest.data());
                  });
      }
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread sorts too; with 0 or 1 threads no helper is made.
    for (unsigned t = 1; t < std::max(1u, options_.threads); ++t)
      helpers.emplace_back(sort_buckets);
    sort_buckets();
    for (std::thread& helper : helpers) helper.join();
    if (stopped) control_.CheckStop();
  }

  void WriteRun() {
    SortBuffer();
    std::unique_ptr<TableOutput> run = storage_.Create();
    HashTableWriter writer(kind_, run->sink());
    std::uint64_t done = 0;
    for (const Record<W>& record : buffer_) {
      if (++done % kCheckEvery == 0) control_.CheckStop();
      writer.Add(Widen(record.digest.data(), W), record.count);
    }
    writer.Finish();
    runs_.push_back(std::move(run));
    ++runs;
    // Clearing keeps the capacity, so the next run fills the same memory.
    buffer_.clear();
  }

  // One sorted source of the merge: a run, or the sorted buffer.
  struct Cursor {
    HashTable table;
    // Follows position: the prefix whose range holds the record last read from the table.
    std::uint32_t prefix = 0;
    std::uint32_t position = 0;
    std::uint32_t released = 0;
    bool in_buffer = false;
    AnyDigest digest{};
    std::uint32_t count = 0;
  };

  // Loads the next record into the cursor, or returns false at the end of its source. Positions
  // only grow, so prefix only moves forward, past empty ranges too.
  bool Advance(Cursor& cursor) {
    if (cursor.in_buffer) {
      if (cursor.position >= buffer_.size()) return false;
      const Record<W>& record = buffer_[cursor.position++];
      cursor.digest = Widen(record.digest.data(), W);
      cursor.count = record.count;
      return true;
    }
    if (cursor.position >= cursor.table.size()) return false;
    while (cursor.table.RangeOf(cursor.prefix).second <= cursor.position) ++cursor.prefix;
    cursor.digest = cursor.table.DigestAt(cursor.prefix, cursor.position);
    cursor.count = cursor.table.CountAt(cursor.position);
    ++cursor.position;
    // The record was copied into the cursor above, so nothing before position is read again.
    if (cursor.position - cursor.released >= kReleaseStep) {
      cursor.table.ReleaseBefore(cursor.position, cursor.prefix);
      cursor.released = cursor.position;
    }
    return true;
  }

  std::unique_ptr<TableOutput> Merge() {
    std::vector<Cursor> cursors(runs_.size() + 1);
    for (std::size_t i = 0; i < runs_.size(); ++i) cursors[i].table = runs_[i]->Open();
    cursors.back().in_buffer = true;
    // The priority queue keeps its largest element on top, so the comparison is reversed to bring
    // up the smallest digest.
    const auto later = [&cursors](std::size_t a, std::size_t b) {
      return DigestLess<W>(cursors[b].digest.data(), cursors[a].digest.data());
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
    std::uint64_t total = buffer_.size();
    for (std::size_t i = 0; i < cursors.size(); ++i) {
      if (!cursors[i].in_buffer) total += cursors[i].table.size();
      // A source with no records never enters the heap.
      if (Advance(cursors[i])) heap.push(i);
    }
    std::unique_ptr<TableOutput> output = storage_.Create();
    HashTableWriter writer(kind_, output->sink());
    if (control_.progress != nullptr) control_.progress->Begin("merging sorted runs", total);
    std::uint64_t done = 0;
    while (!heap.empty()) {
      const std::size_t i = heap.top();
      // The index must leave the heap before Advance changes the digest by which the heap is
      // ordered.
      heap.pop();
      writer.Add(cursors[i].digest, cursors[i].count);
      if (Advance(cursors[i])) heap.push(i);
      if (++done % kCheckEvery == 0) {
        control_.CheckStop();
        if (control_.progress != nullptr) control_.progress->Update(done, done, "hashes merged");
      }
    }
    writer.Finish();
    if (control_.progress != nullptr) control_.progress->End();
    // The cursors' tables were opened from the runs, so they go first.
    cursors.clear();
    runs_.clear();
    buffer_ = {};
    return output;
  }

  DigestKind kind_;
  TableStorage& storage_;
  SortOptions options_;
  LoadControl control_;
  std::uint64_t capacity_;
  // Declared before writer_, which writes to this output's sink and so is destroyed first.
  std::unique_ptr<TableOutput> streamed_;
  std::unique_ptr<HashTableWriter> writer_;
  AnyDigest last_{};
  std::vector<Record<W>> buffer_;
  std::vector<std::unique_ptr<TableOutput>> runs_;
};

}  // namespace

HashSorter::HashSorter(DigestKind kind, TableStorage& storage, SortOptions options,
                       const LoadControl& control) {
  // Only SHA-1 has 20 bytes; MD5 and NTLM share the 16-byte instance.
  if (DigestBytes(kind) == 20) {
    core_ = std::make_unique<SorterCore<20>>(kind, storage, options, control);
  } else {
    core_ = std::make_unique<SorterCore<16>>(kind, storage, options, control);
  }
}

HashSorter::~HashSorter() = default;

void HashSorter::Add(const AnyDigest& digest, std::uint32_t count) {
  core_->Add(digest, count);
}

std::unique_ptr<TableOutput> HashSorter::Finish() {
  return core_->Finish();
}

// Counts calls to Add, repeated digests included.
std::uint64_t HashSorter::received() const {
  return core_->received;
}

// Counts runs handed to storage: 0 when the input came in order, and the buffer merged from memory
// is not included.
std::size_t HashSorter::runs() const {
  return core_->runs;
}

}  // namespace checkpass::server
