/*
 * Gives FreeType a stream record over an open descriptor. The callback reads at explicit offsets,
 * so no file position is shared between reads. The object owns the descriptor and the record
 * points at it, which is why neither is closed by FreeType.
 */
#include "gdi/font_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::gdi {
namespace {

// FreeType's read callback: a count of 0 is a seek (0 for success); otherwise the bytes
// read at the offset.
unsigned long ReadAt(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                     unsigned long count) {
  if (count == 0) return offset <= stream->size ? 0 : 1;
  const int fd = static_cast<int>(stream->descriptor.value);
  unsigned long done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // End of file or an error ends the loop with a short count, which FreeType treats as a failed
    // read.
    if (got <= 0) break;
    done += static_cast<unsigned long>(got);
  }
  return done;
}

}  // namespace

std::unique_ptr<FontFileStream> FontFileStream::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // A directory also opens read-only, and only a regular file's size can serve as the stream
  // length.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<FontFileStream> file(new FontFileStream());
  file->fd_ = fd;
  file->record_.size = static_cast<unsigned long>(info.st_size);
  file->record_.descriptor.value = fd;
  file->record_.read = ReadAt;
  file->record_.close = nullptr;  // the descriptor closes with this object
  return file;
}

FontFileStream::~FontFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform::gdi
