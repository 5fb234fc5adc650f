#include "text_leak_list.h"

#include <algorithm>

#include "mapped_file.h"

namespace checkpass::server {

namespace {

constexpr std::string_view kCommentPrefix = "#!comment:";

void AddEntry(std::string_view line, Md5Hasher& hasher, std::vector<Md5Digest>& digests) {
  if (line.empty() || line.starts_with(kCommentPrefix)) return;
  if (const auto digest = ParseHexDigest(line)) {
    digests.push_back(*digest);
  } else {
    digests.push_back(hasher.Hash(line));
  }
}

}  // namespace

void ParseTextLeakList(std::string_view text, Md5Hasher& hasher, std::vector<Md5Digest>& digests) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    AddEntry(line, hasher, digests);
  }
}

void ReadTextLeakList(const std::string& path, Md5Hasher& hasher, std::vector<Md5Digest>& digests) {
  const MappedFile file(path);
  // One digest a line at most: reserving that keeps a large list from being copied as the
  // vector grows, which would double the memory needed while building.
  const std::string_view text = file.text();
  digests.reserve(digests.size() +
                  static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  ParseTextLeakList(text, hasher, digests);
}

}  // namespace checkpass::server
