/*
 * Writes a file under a temporary name and gives it its final name only once the data is complete.
 * The constructor creates and locks the file, the Write calls append to it, WriteAt fills in bytes
 * at a given place, and Commit ends the sequence. The destructor looks at fd_ and committed_ to
 * decide what is left to close or delete, so leaving early through an exception needs no clean-up
 * by the caller.
 */
#include "store/temporary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/leak_index.h"

namespace checkpass::server {

namespace {

// Written in pieces of this size, with a stop check and a progress report between them.
constexpr std::size_t kWriteChunk = std::size_t{64} << 20;

}  // namespace

TemporaryFile::TemporaryFile(const std::string& final_path)
    : final_path_(final_path), path_(final_path + ".tmp-XXXXXX") {
  // mkostemp replaces the six X in path_ itself, so path_ names the real file from here on. It
  // lies in the folder of the final name, which keeps the later rename within one directory.
  fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("create a temporary file for");
  // Held while the file is written, so that another build's clean-up leaves it alone.
  ::flock(fd_, LOCK_EX | LOCK_NB);
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(path_.c_str());
}

void TemporaryFile::Write(const void* data, std::size_t length) {
  Write(data, length, LoadControl{}, nullptr);
}

void TemporaryFile::WriteAt(std::uint64_t offset, const void* data, std::size_t length) {
  const auto* bytes = static_cast<const char*>(data);
  while (length > 0) {
    // pwrite does not move the file position, so filling in an earlier part does not change where
    // the next Write appends.
    const ssize_t written = ::pwrite(fd_, bytes, length, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("write");
    bytes += written;
    offset += static_cast<std::uint64_t>(written);
    length -= static_cast<std::size_t>(written);
  }
}

void TemporaryFile::Write(const void* data, std::size_t length, const LoadControl& control,
                          std::uint64_t* written_total) {
  const auto* bytes = static_cast<const char*>(data);
  while (length > 0) {
    control.CheckStop();
    // A write may take fewer bytes than asked, so the loop goes on from what was really written.
    // 150 MiB normally go out as 64, 64 and 22 MiB.
    const ssize_t written = ::write(fd_, bytes, std::min(length, kWriteChunk));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("write");
    bytes += written;
    length -= static_cast<std::size_t>(written);
    if (written_total != nullptr) {
      *written_total += static_cast<std::uint64_t>(written);
      if (control.progress != nullptr) {
        control.progress->Update(*written_total, *written_total, "bytes written");
      }
    }
  }
}

void TemporaryFile::Commit() {
  // mkostemp creates the file readable by its owner alone, hence the change of mode. The sync
  // comes before the rename so that the final name is not given to data still waiting to reach the
  // disk.
  if (::fchmod(fd_, 0644) != 0 || ::fsync(fd_) != 0) Fail("write");
  const int fd = fd_;
  // Cleared before the close: if that fails and Fail throws, the destructor must not close the
  // same number a second time.
  fd_ = -1;
  if (::close(fd) != 0) Fail("write");
  if (::rename(path_.c_str(), final_path_.c_str()) != 0) Fail("rename the index to");
  committed_ = true;
}

void TemporaryFile::Fail(const char* what) const {
  // A write that fails for lack of room says so plainly; write() gives ENOSPC.
  throw LeakIndexError("cannot " + std::string(what) + " " + final_path_ + ": " +
                       std::strerror(errno));
}

}  // namespace checkpass::server
