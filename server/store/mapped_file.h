// A whole regular file mapped read-only into memory. An empty file maps to an empty view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace checkpass::server {

// A file that cannot be opened, read or mapped; the message names the file and the cause.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MappedFile {
 public:
  // Maps the file at path; throws FileError, also for anything but a regular file (a FIFO
  // is refused without waiting for a writer).
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const std::byte* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::string_view text() const { return {reinterpret_cast<const char*>(data_), size_}; }

  // Drops the pages of [offset, offset + length) from this process's memory, for a file
  // read once from start to end: a big list then never sits in memory whole.
  void Release(std::size_t offset, std::size_t length) const;
  // Whether the file itself (not whatever its name now names) was written or resized since
  // it was mapped: a change in place, which the mapping may show in part. Cheap enough for
  // every lookup: its size and modification time, and with a watch whether the kernel has
  // reported a write.
  bool ChangedSinceMapped() const;
  // Asks the kernel to report every write to the file (inotify), which also catches a write
  // that leaves the modification time as it was (the same clock tick). Without a watch to
  // be had (the user's inotify limit), the size and time alone tell.
  void WatchForChanges();
  // Tells the kernel that the range [offset, offset + length) is read at random.
  void AdviseRandomAccess(std::size_t offset, std::size_t length) const;

 private:
  const std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  int fd_ = -1;
  int watch_fd_ = -1;  // an inotify instance watching the file for writes
  std::int64_t modified_ns_ = 0;
};

}  // namespace checkpass::server
