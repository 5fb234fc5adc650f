#include "gdi/font_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::gdi {
namespace {

// The bytes read at the offset, up to count (fewer at the file's end or on an error).
unsigned long ReadFully(int fd, unsigned long offset, unsigned char* buffer, unsigned long count) {
  unsigned long done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<unsigned long>(got);
  }
  return done;
}

}  // namespace

// FreeType's read callback: a count of 0 is a seek (0 for success); otherwise the bytes
// read at the offset.
unsigned long FontFileStream::ReadAt(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                     unsigned long count) {
  if (count == 0) return offset <= stream->size ? 0 : 1;
  return static_cast<FontFileStream*>(stream->descriptor.pointer)->Read(offset, buffer, count);
}

bool FontFileStream::Block::Holds(unsigned long start, unsigned long count) const {
  return bytes && start >= offset && count <= size && start - offset <= size - count;
}

unsigned long FontFileStream::Read(unsigned long offset, unsigned char* buffer,
                                   unsigned long count) {
  // A piece as large as half a block gains nothing from one: it is read where it is asked.
  if (count > kBlockSize / 2) return ReadFully(fd_, offset, buffer, count);
  Block* block = nullptr;
  for (Block& candidate : blocks_)
    if (candidate.Holds(offset, count)) block = &candidate;
  if (!block) {
    block = &blocks_[next_block_];
    next_block_ = (next_block_ + 1) % kBlocks;
    if (!block->bytes) block->bytes = std::make_unique<unsigned char[]>(kBlockSize);
    block->offset = offset;
    block->size = ReadFully(fd_, offset, block->bytes.get(), kBlockSize);
    // At the file's end the block holds less than was asked: what there is is given.
    if (!block->Holds(offset, count)) count = block->size;
  }
  std::memcpy(buffer, block->bytes.get() + (offset - block->offset), count);
  return count;
}

std::unique_ptr<FontFileStream> FontFileStream::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<FontFileStream> file(new FontFileStream());
  file->fd_ = fd;
  file->record_.size = static_cast<unsigned long>(info.st_size);
  file->record_.descriptor.pointer = file.get();
  file->record_.read = ReadAt;
  file->record_.close = nullptr;  // the descriptor closes with this object
  return file;
}

FontFileStream::~FontFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform::gdi
