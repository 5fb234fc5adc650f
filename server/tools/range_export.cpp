#include "tools/range_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "store/mapped_read_guard.h"
#include "store/range_answer.h"
#include "store/range_padding.h"

namespace checkpass::server {

namespace {

namespace fs = std::filesystem;

// Where an export goes, and the folder it is written in until it is complete.
class ExportTarget {
 public:
  explicit ExportTarget(const std::string& folder) : folder_(folder) {
    fs::path path = fs::path(folder).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    target_ = path;
    CheckTarget();
    const fs::path parent = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    std::string pattern = (parent / ("." + target_.filename().string() + ".partial-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder beside it");
    partial_ = pattern;
  }
  ~ExportTarget() {
    if (!partial_.empty()) {
      std::error_code ignored;
      fs::remove_all(partial_, ignored);
    }
  }
  ExportTarget(const ExportTarget&) = delete;
  ExportTarget& operator=(const ExportTarget&) = delete;

  const fs::path& partial() const { return partial_; }

  // Readable by a web server's own user, as any new folder would be.
  void Publish() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(partial_.c_str(), 0777 & ~mask) != 0) Fail("cannot set the folder's mode");
    if (::rename(partial_.c_str(), target_.c_str()) != 0) {
      Fail("cannot rename the finished tree into place");
    }
    partial_.clear();
    const fs::path parent = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd >= 0) {
      ::fsync(parent_fd);
      ::close(parent_fd);
    }
  }

  [[noreturn]] void Fail(const std::string& what, int error = errno) const {
    throw ExportError("cannot export the ranges to " + folder_ + ": " + what +
                      (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) +
                      "; nothing was left there");
  }

 private:
  // Absent, or an empty folder (which the rename replaces).
  void CheckTarget() const {
    struct stat info {};
    if (::lstat(target_.c_str(), &info) != 0) {
      if (errno == ENOENT) return;
      Fail("cannot look at it");
    }
    if (!S_ISDIR(info.st_mode)) Fail("it exists and is not a folder", 0);
    std::error_code error;
    if (!fs::is_empty(target_, error) || error) {
      Fail("it exists and is not empty (export into a new folder)", error.value());
    }
  }

  std::string folder_;
  fs::path target_;
  fs::path partial_;
};

// Writes all of bytes to a new file name in the folder open as folder_fd.
void WriteNewFile(int folder_fd, const std::string& name, const std::string& bytes,
                  const ExportTarget& target) {
  const int fd = ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) target.Fail("cannot create range/" + name);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : ENOSPC;
      ::close(fd);
      target.Fail("cannot write range/" + name, error);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) target.Fail("cannot write range/" + name);
}

// The length of the longest range's lines: a first pass over the ranges.
std::size_t LongestRange(const LeakSet& leaks, DigestKind kind, const LoadControl& control,
                         const ExportTarget& target) {
  std::vector<RangeEntry> entries;
  std::string body;
  std::size_t longest = 0;
  if (control.progress != nullptr) control.progress->Begin("measuring the ranges", kRangeCount);
  for (std::uint32_t prefix = 0; prefix < kRangeCount; ++prefix) {
    if (prefix % 4096 == 0) {
      control.CheckStop();
      if (control.progress != nullptr) control.progress->Update(prefix, 0, "");
    }
    if (!GuardMappedReads([&] { leaks.CollectRange(kind, prefix, entries); })) {
      target.Fail("an index file changed in place while it was read", 0);
    }
    body.clear();
    AppendRangeLines(kind, entries, body);
    longest = std::max(longest, body.size());
  }
  if (control.progress != nullptr) control.progress->End();
  return longest;
}

}  // namespace

namespace {

// Writes DIR/KIND/range/XXXXX for every range of the kind that holds hashes; padded, each
// file padded to one length, and DIR/KIND/empty-range for the ranges without a file.
ExportSummary ExportKind(const LeakSet& leaks, DigestKind kind, ExportTarget& target,
                         const LoadControl& control, bool padded) {
  const fs::path kind_folder = target.partial() / std::string(DigestKindName(kind));
  const fs::path ranges = kind_folder / "range";
  if (::mkdir(kind_folder.c_str(), 0777) != 0 || ::mkdir(ranges.c_str(), 0777) != 0) {
    target.Fail("cannot make its range folder");
  }
  const int ranges_fd = ::open(ranges.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (ranges_fd < 0) target.Fail("cannot open its range folder");

  ExportSummary summary;
  std::vector<RangeEntry> entries;
  std::string body;
  PaddingRandom random;
  const std::size_t suffix_digits = RangeSuffixDigits(kind);
  if (padded) {
    summary.padded_length =
        LongestRange(leaks, kind, control, target) + LeastPadding(suffix_digits);
    const int kind_fd = ::open(kind_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (kind_fd < 0) target.Fail("cannot open the tree's folder");
    try {
      WriteNewFile(kind_fd, kPaddedEmptyRangeFile,
                   PadRangeLines({}, suffix_digits, summary.padded_length, random), target);
    } catch (...) {
      ::close(kind_fd);
      throw;
    }
    ::close(kind_fd);
  }
  if (control.progress != nullptr) {
    control.progress->Begin("writing the " + std::string(DigestKindName(kind)) + " ranges",
                            kRangeCount);
  }
  try {
    for (std::uint32_t prefix = 0; prefix < kRangeCount; ++prefix) {
      if (prefix % 4096 == 0) {
        control.CheckStop();
        if (control.progress != nullptr) {
          control.progress->Update(prefix, summary.digests, "digests written");
        }
      }
      if (!GuardMappedReads([&] { leaks.CollectRange(kind, prefix, entries); })) {
        target.Fail("an index file changed in place while it was read", 0);
      }
      if (entries.empty()) continue;
      body.clear();
      AppendRangeLines(kind, entries, body);
      if (padded) body = PadRangeLines(body, suffix_digits, summary.padded_length, random);
      WriteNewFile(ranges_fd, RangePrefixText(prefix), body, target);
      ++summary.ranges;
      summary.digests += entries.size();
    }
    if (control.progress != nullptr) control.progress->End();
    // Every file on the disk before the tree is presented as complete.
    if (::syncfs(ranges_fd) != 0) target.Fail("cannot sync the files");
  } catch (...) {
    ::close(ranges_fd);
    throw;
  }
  ::close(ranges_fd);
  return summary;
}

}  // namespace

ExportSummary ExportRanges(const LeakSet& leaks, const std::string& folder,
                           const LoadControl& control, bool padded) {
  ExportTarget target(folder);
  ExportSummary summary;
  for (const DigestKind kind : kAllDigestKinds) {
    // The default kind's tree is written even empty: DIR/range names it.
    if (!leaks.Holds(kind) && kind != leaks.default_kind()) continue;
    const ExportSummary written = ExportKind(leaks, kind, target, control, padded);
    if (kind == leaks.default_kind()) summary = written;
    summary.kinds.push_back(kind);
  }
  // DIR/range is the default kind's tree, for requests without a mode (and DIR/empty-range
  // its padded empty range).
  const std::string kind_name(DigestKindName(leaks.default_kind()));
  if (::symlink((kind_name + "/range").c_str(), (target.partial() / "range").c_str()) != 0) {
    target.Fail("cannot link its default range folder");
  }
  if (padded && ::symlink((kind_name + "/" + kPaddedEmptyRangeFile).c_str(),
                          (target.partial() / kPaddedEmptyRangeFile).c_str()) != 0) {
    target.Fail("cannot link its default empty range");
  }
  target.Publish();
  return summary;
}

}  // namespace checkpass::server
