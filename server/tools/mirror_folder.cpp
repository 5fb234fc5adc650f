#include "tools/mirror_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace checkpass::server {
namespace {

constexpr std::string_view kTagsFileName = ".etags";
constexpr std::size_t kMaxTagLength = 256;

std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A file written beside folder/name under a dot name, then synced and renamed over it by
// Commit; removed when it goes without having been committed.
class ReplacementFile {
 public:
  ReplacementFile(const std::string& folder, const std::string& name)
      : path_(folder + "/" + name),
        beside_(folder + "/." + name + ".new"),
        file_(open(beside_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    if (file_.get() < 0) throw MirrorError(ErrorText("cannot write", beside_));
  }
  ~ReplacementFile() {
    if (!committed_) unlink(beside_.c_str());
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t count = write(file_.get(), bytes.data(), bytes.size());
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) throw MirrorError(ErrorText("cannot write", beside_));
      bytes.remove_prefix(static_cast<std::size_t>(count));
    }
  }

  void Commit() {
    if (fsync(file_.get()) != 0 || close(file_.Release()) != 0)
      throw MirrorError(ErrorText("cannot sync", beside_));
    if (rename(beside_.c_str(), path_.c_str()) != 0)
      throw MirrorError(ErrorText("cannot rename over", path_));
    committed_ = true;
  }

 private:
  std::string path_;
  std::string beside_;
  Descriptor file_;
  bool committed_ = false;
};

// The tags file is written in pieces of this size rather than built whole in memory.
constexpr std::size_t kTagsPiece = 1u << 16;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

MirrorFolder::MirrorFolder(std::string path)
    : path_(std::move(path)), tag_start_(kRangeCount), tag_length_(kRangeCount) {
  while (path_.size() > 1 && path_.ends_with('/')) path_.pop_back();
  std::error_code error;
  std::filesystem::create_directories(path_, error);
  if (error || !std::filesystem::is_directory(path_))
    throw MirrorError("cannot make the folder " + path_ + ": " + error.message());
  ReadTags();
}

std::string MirrorFolder::RangeFileName(std::uint32_t range) {
  char name[16];
  std::snprintf(name, sizeof name, "%05X.txt", range & (kRangeCount - 1));
  return name;
}

bool MirrorFolder::IsUsableTag(std::string_view tag) {
  if (tag.empty() || tag.size() > kMaxTagLength) return false;
  for (char c : tag) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string MirrorFolder::TagFor(std::uint32_t range) const {
  const std::string_view tag = Tag(range);
  if (tag.empty()) return std::string();
  struct stat status {};
  const std::string file = path_ + "/" + RangeFileName(range);
  if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::string();
  return std::string(tag);
}

std::string_view MirrorFolder::Tag(std::uint32_t range) const {
  return std::string_view(tag_bytes_).substr(tag_start_[range], tag_length_[range]);
}

// A changed tag goes at the end of the bytes; the old one's bytes stay until the next
// start reads the file anew (a run changes each range's tag at most once).
bool MirrorFolder::SetTag(std::uint32_t range, std::string_view tag) {
  if (Tag(range) == tag) return false;
  tag_start_[range] = static_cast<std::uint32_t>(tag_bytes_.size());
  tag_length_[range] = static_cast<std::uint16_t>(tag.size());
  tag_bytes_ += tag;
  return true;
}

void MirrorFolder::Replace(std::uint32_t range, std::string_view body, std::string_view tag) {
  ReplacementFile file(path_, RangeFileName(range));
  file.Write(body);
  file.Commit();
  KeepTag(range, tag);
}

void MirrorFolder::KeepTag(std::uint32_t range, std::string_view tag) {
  const std::string_view kept = IsUsableTag(tag) ? tag : std::string_view();
  if (SetTag(range, kept)) tags_changed_ = true;
}

// Lines "XXXXX TAG"; a line of any other shape is passed over (its range is fetched whole).
void MirrorFolder::ReadTags() {
  std::ifstream in(path_ + "/" + std::string(kTagsFileName), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 7 || line[5] != ' ') continue;
    std::uint32_t range = 0;
    bool hex = true;
    for (int i = 0; i < 5; ++i) {
      const int digit = HexValue(line[i]);
      hex = hex && digit >= 0;
      range = range * 16 + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
    }
    const std::string_view tag = std::string_view(line).substr(6);
    if (hex && IsUsableTag(tag)) SetTag(range, tag);
  }
}

void MirrorFolder::SaveTags() {
  Descriptor folder(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0 || fsync(folder.get()) != 0)
    throw MirrorError(ErrorText("cannot sync the folder", path_));
  if (!tags_changed_) return;
  ReplacementFile file(path_, std::string(kTagsFileName));
  std::string piece;
  piece.reserve(kTagsPiece + 512);
  for (std::uint32_t range = 0; range < kRangeCount; ++range) {
    const std::string_view tag = Tag(range);
    if (tag.empty()) continue;
    piece += RangeFileName(range).substr(0, 5);
    piece += ' ';
    piece += tag;
    piece += '\n';
    if (piece.size() >= kTagsPiece) {
      file.Write(piece);
      piece.clear();
    }
  }
  file.Write(piece);
  file.Commit();
  if (fsync(folder.get()) != 0) throw MirrorError(ErrorText("cannot sync the folder", path_));
  tags_changed_ = false;
}

}  // namespace checkpass::server
