#include "store/mapped_file.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace checkpass::server {

namespace {

[[noreturn]] void ThrowFileError(const std::string& path, const char* what, int error) {
  throw FileError("cannot " + std::string(what) + " " + path + ": " + std::strerror(error));
}

[[noreturn]] void ThrowNotRegular(const std::string& path) {
  throw FileError("cannot read " + path + ": not a regular file");
}

}  // namespace

MappedFile::MappedFile(const std::string& path) {
  // A FIFO or a device is refused before it is opened: opening a FIFO for reading waits
  // for a writer, for ever. O_NONBLOCK covers a file swapped for one in between.
  struct stat before {};
  if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) ThrowNotRegular(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) ThrowFileError(path, "open", errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    ThrowFileError(path, "read", error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    ThrowNotRegular(path);
  }
  size_ = static_cast<std::size_t>(info.st_size);
  if (size_ > 0) {
    void* mapping = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED) {
      const int error = errno;
      ::close(fd);
      ThrowFileError(path, "map", error);
    }
    data_ = static_cast<const std::byte*>(mapping);
  }
  // Kept open to tell later whether the file was written in place.
  fd_ = fd;
  modified_ns_ = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<std::byte*>(data_), size_);
  if (fd_ >= 0) ::close(fd_);
  if (watch_fd_ >= 0) ::close(watch_fd_);
}

void MappedFile::WatchForChanges() {
  if (watch_fd_ >= 0) return;
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return;
  // Through the open descriptor, so that the watch is on the mapped file even when its name
  // was given to another one since.
  const std::string open_file = "/proc/self/fd/" + std::to_string(fd_);
  if (::inotify_add_watch(watch, open_file.c_str(), IN_MODIFY) < 0) {
    ::close(watch);
    return;
  }
  watch_fd_ = watch;
}

bool MappedFile::ChangedSinceMapped() const {
  // A reported write is never read off the queue: it stays the answer from then on.
  int reported = 0;
  if (watch_fd_ >= 0 && ::ioctl(watch_fd_, FIONREAD, &reported) == 0 && reported > 0) return true;
  // A write sets the time before its data is in place, so a lookup that read new data and
  // then finds the old time read it within the tick the file was last written in.
  struct stat now {};
  if (::fstat(fd_, &now) != 0) return false;
  const std::int64_t modified =
      static_cast<std::int64_t>(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec;
  return static_cast<std::size_t>(now.st_size) != size_ || modified != modified_ns_;
}

void MappedFile::Release(std::size_t offset, std::size_t length) const {
  if (data_ == nullptr || length == 0) return;
  // Only whole pages inside the range; the next read maps them in again from the file.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t end = (offset + length) / page * page;
  if (end > first) ::madvise(const_cast<std::byte*>(data_) + first, end - first, MADV_DONTNEED);
}

void MappedFile::AdviseRandomAccess(std::size_t offset, std::size_t length) const {
  if (data_ == nullptr || length == 0) return;
  // madvise wants a page-aligned start; widen the range down to its page.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t aligned = offset / page * page;
  ::madvise(const_cast<std::byte*>(data_) + aligned, length + (offset - aligned), MADV_RANDOM);
}

}  // namespace checkpass::server
