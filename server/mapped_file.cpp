/*
 * Maps a regular file read-only for the lifetime of the object. The constructor closes its
 * descriptor on every path, since a mapping stays valid without it, and the destructor unmaps.
 */
#include "mapped_file.h"

#include <fcntl.h>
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

}  // namespace

MappedFile::MappedFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError(path, "open", errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // close may overwrite errno, so it is saved before the message is built.
    const int error = errno;
    ::close(fd);
    ThrowFileError(path, "read", error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileError("cannot read " + path + ": not a regular file");
  }
  size_ = static_cast<std::size_t>(info.st_size);
  // mmap rejects a length of zero, so an empty file is left unmapped rather than reported as an
  // error.
  if (size_ > 0) {
    void* mapping = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED) {
      const int error = errno;
      ::close(fd);
      ThrowFileError(path, "map", error);
    }
    data_ = static_cast<const std::byte*>(mapping);
  }
  ::close(fd);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<std::byte*>(data_), size_);
}

void MappedFile::AdviseRandomAccess(std::size_t offset, std::size_t length) const {
  if (data_ == nullptr || length == 0) return;
  // madvise wants a page-aligned start; widen the range down to its page.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, offset 5000 and length 100 become start 4096 and length 1004, which
  // still ends at byte 5100.
  const std::size_t aligned = offset / page * page;
  ::madvise(const_cast<std::byte*>(data_) + aligned, length + (offset - aligned), MADV_RANDOM);
}

}  // namespace checkpass::server
