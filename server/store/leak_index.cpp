#include "store/leak_index.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "store/mapped_file.h"

namespace checkpass::server {

// The file is read in place, as this machine's words; every supported host is little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr char kMagic[8] = {'C', 'P', 'L', 'E', 'A', 'K', 'I', 'X'};
constexpr std::uint32_t kVersion = 3;
constexpr std::uint64_t kFlagSortedUnique = 1;
constexpr std::uint64_t kFlagCounts = 2;
// Written in pieces of this size, with a stop check and a progress report between them.
constexpr std::size_t kWriteChunk = std::size_t{64} << 20;
constexpr std::string_view kTemporarySuffix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;  // mkstemp's XXXXXX

struct IndexHeader {
  char magic[8];
  std::uint32_t version;
  std::uint32_t zero;
  std::uint64_t count;
  std::uint64_t flags;
  std::uint8_t reserved[24];
  std::uint64_t checksum;
};
static_assert(sizeof(IndexHeader) == 64);

std::uint64_t HeaderChecksum(const IndexHeader& header) {
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a, 64 bits
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&header);
  for (std::size_t i = 0; i < offsetof(IndexHeader, checksum); ++i) {
    hash = (hash ^ bytes[i]) * 0x100000001b3u;
  }
  return hash;
}

// An open temporary file that is removed unless Commit renames it into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& final_path)
      : final_path_(final_path), path_(final_path + ".tmp-XXXXXX") {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) Fail("create a temporary file for");
    // Held while the file is written, so that another build's clean-up leaves it alone.
    ::flock(fd_, LOCK_EX | LOCK_NB);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Write(const void* data, std::size_t length, const LoadControl& control = {},
             std::uint64_t* written_total = nullptr) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
      control.CheckStop();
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

  void Commit() {
    if (::fchmod(fd_, 0644) != 0 || ::fsync(fd_) != 0) Fail("write");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail("write");
    if (::rename(path_.c_str(), final_path_.c_str()) != 0) Fail("rename the index to");
    committed_ = true;
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    throw LeakIndexError("cannot " + std::string(what) + " " + final_path_ + ": " +
                         std::strerror(errno));
  }

  std::string final_path_;
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw LeakIndexError(path + " is not a usable leak index: " + why);
}

}  // namespace

void RemoveStaleIndexTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const std::string prefix = target.filename().string() + std::string(kTemporarySuffix);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != prefix.size() + kTemporaryRandomLength || !name.starts_with(prefix)) {
      continue;
    }
    const std::string_view random = std::string_view(name).substr(prefix.size());
    if (!std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(c); })) {
      continue;
    }
    std::error_code ignored;
    if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

void WriteLeakIndex(const std::string& path, const DigestSet& set, const LoadControl& control) {
  RemoveStaleIndexTemporaries(path);
  IndexHeader header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  header.count = set.size();
  header.flags = kFlagSortedUnique | (set.counts().empty() ? 0 : kFlagCounts);
  header.checksum = HeaderChecksum(header);

  TemporaryFile file(path);
  const std::uint64_t total =
      sizeof header + set.digests().size_bytes() + set.counts().size_bytes();
  if (control.progress != nullptr) control.progress->Begin("writing the index", total);
  std::uint64_t written = 0;
  file.Write(&header, sizeof header, control, &written);
  file.Write(set.digests().data(), set.digests().size_bytes(), control, &written);
  file.Write(set.counts().data(), set.counts().size_bytes(), control, &written);
  file.Commit();
  if (control.progress != nullptr) control.progress->End();
}

DigestSet LoadLeakIndex(const std::string& path) {
  std::shared_ptr<MappedFile> file;
  try {
    file = std::make_shared<MappedFile>(path);
  } catch (const FileError& error) {
    throw LeakIndexError(error.what());
  }
  const std::size_t size = file->size();
  if (size < sizeof(IndexHeader)) {
    Refuse(path, "truncated (" + std::to_string(size) + " bytes, shorter than its header)");
  }
  IndexHeader header;
  std::memcpy(&header, file->data(), sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) Refuse(path, "wrong magic");
  if (header.version >= 1 && header.version < kVersion) {
    Refuse(path, "version " + std::to_string(header.version) +
                     ", an older layout this service no longer reads (it reads version " +
                     std::to_string(kVersion) + "); build the index again with " +
                     "checkpass-server index");
  }
  if (header.version != kVersion) {
    Refuse(path, "version " + std::to_string(header.version) + ", this service reads " +
                     std::to_string(kVersion));
  }
  if (header.checksum != HeaderChecksum(header)) Refuse(path, "header checksum mismatch");
  if ((header.flags & kFlagSortedUnique) == 0) Refuse(path, "digests not marked as sorted");
  if ((header.flags & ~(kFlagSortedUnique | kFlagCounts)) != 0) Refuse(path, "unknown flags");

  const bool has_counts = (header.flags & kFlagCounts) != 0;
  const std::uint64_t entry_bytes = has_counts ? 20 : 16;
  const std::uint64_t room = size - sizeof(IndexHeader);
  if (header.count > room / entry_bytes) {
    Refuse(path, "truncated (" + std::to_string(size) + " bytes for " +
                     std::to_string(header.count) + " digests)");
  }
  if (room != header.count * entry_bytes) {
    Refuse(path, "size " + std::to_string(size) + " does not match " +
                     std::to_string(header.count) + " digests");
  }

  const std::byte* after_header = file->data() + sizeof(IndexHeader);
  const std::span<const Md5Digest> digests(reinterpret_cast<const Md5Digest*>(after_header),
                                           header.count);
  std::span<const std::uint32_t> counts;
  if (has_counts) {
    // 64 + 16 x count is a multiple of 4, and the mapping starts on a page.
    counts = {reinterpret_cast<const std::uint32_t*>(after_header + digests.size_bytes()),
              header.count};
  }
  file->AdviseRandomAccess(sizeof(IndexHeader), digests.size_bytes() + counts.size_bytes());
  // Checked after every lookup (RequestHandler), so that no answer comes from a file
  // changed in place.
  file->WatchForChanges();
  const MappedFile* mapped = file.get();
  return DigestSet::FromView(file, digests, counts,
                             [mapped] { return mapped->ChangedSinceMapped(); });
}

}  // namespace checkpass::server
