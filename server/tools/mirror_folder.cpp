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

// Writes bytes to a new file beside path, syncs it and renames it over path; nothing is
// left beside on failure.
void ReplaceFile(const std::string& folder, const std::string& name, std::string_view bytes) {
  const std::string path = folder + "/" + name;
  const std::string beside = folder + "/." + name + ".new";
  Descriptor file(open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (file.get() < 0) throw MirrorError(ErrorText("cannot write", beside));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(file.get(), bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      const std::string error = ErrorText("cannot write", beside);
      unlink(beside.c_str());
      throw MirrorError(error);
    }
    written += static_cast<std::size_t>(count);
  }
  if (fsync(file.get()) != 0 || close(file.Release()) != 0) {
    const std::string error = ErrorText("cannot sync", beside);
    unlink(beside.c_str());
    throw MirrorError(error);
  }
  if (rename(beside.c_str(), path.c_str()) != 0) {
    const std::string error = ErrorText("cannot rename over", path);
    unlink(beside.c_str());
    throw MirrorError(error);
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

MirrorFolder::MirrorFolder(std::string path) : path_(std::move(path)), tags_(kRangeCount) {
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
  const std::string& tag = tags_[range];
  if (tag.empty()) return tag;
  struct stat status {};
  const std::string file = path_ + "/" + RangeFileName(range);
  if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::string();
  return tag;
}

void MirrorFolder::Replace(std::uint32_t range, std::string_view body, std::string_view tag) {
  ReplaceFile(path_, RangeFileName(range), body);
  KeepTag(range, tag);
}

void MirrorFolder::KeepTag(std::uint32_t range, std::string_view tag) {
  const std::string_view kept = IsUsableTag(tag) ? tag : std::string_view();
  if (tags_[range] == kept) return;
  tags_[range] = std::string(kept);
  tags_changed_ = true;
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
    if (hex && IsUsableTag(tag)) tags_[range] = std::string(tag);
  }
}

void MirrorFolder::SaveTags() {
  Descriptor folder(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0 || fsync(folder.get()) != 0)
    throw MirrorError(ErrorText("cannot sync the folder", path_));
  if (!tags_changed_) return;
  std::string text;
  for (std::uint32_t range = 0; range < kRangeCount; ++range) {
    if (tags_[range].empty()) continue;
    text += RangeFileName(range).substr(0, 5);
    text += ' ';
    text += tags_[range];
    text += '\n';
  }
  ReplaceFile(path_, std::string(kTagsFileName), text);
  if (fsync(folder.get()) != 0) throw MirrorError(ErrorText("cannot sync the folder", path_));
  tags_changed_ = false;
}

}  // namespace checkpass::server
