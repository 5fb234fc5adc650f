#include "text_leak_list.h"

#include <algorithm>
#include <optional>

#include "mapped_file.h"

namespace checkpass::server {

namespace {

constexpr std::string_view kCommentPrefix = "#!comment:";
// More digits than any 64-bit count: the line is taken for a password.
constexpr std::size_t kMaxCountDigits = 20;

// The count of "DIGEST:COUNT", saturated; none when the text is not 1 to 20 decimal digits.
std::optional<std::uint32_t> ParseCount(std::string_view text) {
  if (text.empty() || text.size() > kMaxCountDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), kMaxLeakCount);
  }
  return static_cast<std::uint32_t>(value);
}

void AddEntry(std::string_view line, Md5Hasher& hasher, LeakEntries& entries) {
  if (line.empty() || line.starts_with(kCommentPrefix)) return;
  if (const auto digest = ParseHexDigest(line)) {
    entries.Add(*digest);
    return;
  }
  if (line.size() > kDigestHexLength && line[kDigestHexLength] == ':') {
    const auto digest = ParseHexDigest(line.substr(0, kDigestHexLength));
    const auto count = ParseCount(line.substr(kDigestHexLength + 1));
    if (digest && count) {
      if (*count > 0) entries.Add(*digest, *count);
      return;
    }
  }
  entries.Add(hasher.Hash(line));
}

}  // namespace

void ParseTextLeakList(std::string_view text, Md5Hasher& hasher, LeakEntries& entries) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    AddEntry(line, hasher, entries);
  }
}

void ReadTextLeakList(const std::string& path, Md5Hasher& hasher, LeakEntries& entries) {
  const MappedFile file(path);
  // One digest a line at most: reserving that keeps a large list from being copied as the
  // vector grows, which would double the memory needed while building.
  const std::string_view text = file.text();
  entries.Reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  ParseTextLeakList(text, hasher, entries);
}

}  // namespace checkpass::server
