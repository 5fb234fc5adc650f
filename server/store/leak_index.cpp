/*
 * Writes a digest set out as a version-3 index and turns index files back into sets answered
 * straight from the mapping. Reading maps the file first; AddLeakIndex then looks at the version
 * and hands version 4 to HashTable, anything else to MappedVersion3, which checks the header and
 * the exact size before it builds a view. The mapping is handed on with the view, since the
 * digests lie in it and not in memory of their own.
 */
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

#include "store/hash_table.h"
#include "store/mapped_file.h"
#include "store/temporary_file.h"

namespace checkpass::server {

// The file is read in place, as this machine's words; every supported host is little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr char kMagic[8] = {'C', 'P', 'L', 'E', 'A', 'K', 'I', 'X'};
constexpr std::uint32_t kVersion = 3;
constexpr std::uint64_t kFlagSortedUnique = 1;
constexpr std::uint64_t kFlagCounts = 2;
constexpr std::string_view kTemporarySuffix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;  // mkstemp's XXXXXX

// Copied to and from the file as raw bytes, so the fields must leave no padding: 8 + 4 + 4 + 8 + 8
// + 24 + 8 = 64.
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

static_assert(offsetof(IndexHeader, checksum) == 56);

// Gives the same result whether the checksum field is still zero (writing) or filled in (reading),
// because that field lies after the bytes summed.
std::uint64_t HeaderChecksum(const IndexHeader& header) {
  return IndexHeaderChecksum(&header);
}

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw LeakIndexError(path + " is not a usable leak index: " + why);
}

}  // namespace

void RemoveStaleIndexTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const std::string prefix = target.filename().string() + std::string(kTemporarySuffix);
  // A bare file name has no parent path; its temporaries lie in the working directory.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // For "a.idx" the prefix "a.idx.tmp-" has 10 characters, so only names of exactly 16 go on to
    // the check of their last six.
    if (name.size() != prefix.size() + kTemporaryRandomLength || !name.starts_with(prefix)) {
      continue;
    }
    const std::string_view random = std::string_view(name).substr(prefix.size());
    if (!std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(c); })) {
      continue;
    }
    std::error_code ignored;
    // is_regular_file follows links, so a link to a regular file passes it and needs the second
    // test.
    if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // The lock is granted only when no other open of the file holds it, so a temporary that a
    // running build has locked is left alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

void WriteLeakIndex(const std::string& path, const DigestSet& set, const LoadControl& control) {
  RemoveStaleIndexTemporaries(path);
  // Zeroed as a whole: the zero and reserved fields go into the file and under the checksum too.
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
  // Comes after the last write, so a write that throws leaves whatever index was at path as it
  // was.
  file.Commit();
  if (control.progress != nullptr) control.progress->End();
}

namespace {

std::shared_ptr<MappedFile> MapIndex(const std::string& path) {
  try {
    return std::make_shared<MappedFile>(path);
  } catch (const FileError& error) {
    throw LeakIndexError(error.what());
  }
}

DigestSet MappedVersion3(const std::string& path, const std::shared_ptr<MappedFile>& file) {
  const std::size_t size = file->size();
  // Must come before the copy below, which would otherwise read past the end of a short mapping.
  if (size < sizeof(IndexHeader)) {
    Refuse(path, "truncated (" + std::to_string(size) + " bytes, shorter than its header)");
  }
  IndexHeader header;
  std::memcpy(&header, file->data(), sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) Refuse(path, "wrong magic");
  if (header.version >= 1 && header.version < kVersion) {
    Refuse(path, "version " + std::to_string(header.version) +
                     ", an older layout this service no longer reads (it reads versions " +
                     std::to_string(kVersion) + " and 4); build the index again with " +
                     "checkpass-server index");
  }
  if (header.version != kVersion) {
    Refuse(path, "version " + std::to_string(header.version) +
                     ", which this service does not read (it reads versions 3 and " +
                     std::to_string(kHashTableVersion) +
                     "); build the index again with this checkpass-server's index command, or "
                     "serve it with the checkpass-server that built it");
  }
  // Checked after the version, so that an index of another version is told what to do about it,
  // and before the flags and count are relied on.
  if (header.checksum != HeaderChecksum(header)) Refuse(path, "header checksum mismatch");
  if ((header.flags & kFlagSortedUnique) == 0) Refuse(path, "digests not marked as sorted");
  if ((header.flags & ~(kFlagSortedUnique | kFlagCounts)) != 0) Refuse(path, "unknown flags");

  const bool has_counts = (header.flags & kFlagCounts) != 0;
  const std::uint64_t entry_bytes = has_counts ? 20 : 16;
  const std::uint64_t room = size - sizeof(IndexHeader);
  // Divides, because the product could wrap: a file of 64 bytes has room 0, and a count of 2^60
  // times 16 is 2^64, which wraps to 0 and would pass as an exact fit.
  if (header.count > room / entry_bytes) {
    Refuse(path, "truncated (" + std::to_string(size) + " bytes for " +
                     std::to_string(header.count) + " digests)");
  }
  // The product cannot overflow after the test above. This one catches surplus bytes: room 40 with
  // 2 digests of 16 passes the division (40 / 16 = 2) but is not 32.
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

}  // namespace

// Takes version 3 only; a version-4 file is refused here and has to go through AddLeakIndex.
DigestSet LoadLeakIndex(const std::string& path) {
  return MappedVersion3(path, MapIndex(path));
}

void AddLeakIndex(const std::string& path, LeakSet& leaks) {
  const std::shared_ptr<MappedFile> file = MapIndex(path);
  // Stays 0 for a file that is too short or has the wrong magic, which sends it to MappedVersion3
  // for the exact reason of its refusal.
  std::uint32_t version = 0;
  if (file->size() >= sizeof(IndexHeader) &&
      std::memcmp(file->data(), kMagic, sizeof kMagic) == 0) {
    std::memcpy(&version, file->data() + offsetof(IndexHeader, version), sizeof version);
  }
  if (version != kHashTableVersion) {
    leaks.Add(MappedVersion3(path, file));
    return;
  }
  const MappedFile* mapped = file.get();
  try {
    HashTable table = HashTable::FromImage(file, file->data(), file->size(),
                                           [mapped] { return mapped->ChangedSinceMapped(); });
    file->AdviseRandomAccess(0, file->size());
    // Checked after every lookup (RequestHandler), so that no answer comes from a file
    // changed in place.
    file->WatchForChanges();
    // Added last, so an index that is refused leaves leaks unchanged.
    leaks.Add(std::move(table));
  } catch (const TableFormatError& error) {
    Refuse(path, error.what());
  }
}

}  // namespace checkpass::server
