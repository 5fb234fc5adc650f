/*
 * Turns text leak lists into digest entries, from a mapped file or from text already in memory.
 * TextLeakListFile checks the encoding and the kind of list when it is opened; Read then cuts the
 * text into windows that end at line breaks, ParseTextLeakList splits a window into lines, and
 * AddEntry decides what each line is. ReadTextLeakList joins the steps: open, count the lines,
 * reserve, read. Offsets within Text() start after a byte order mark, so start_ is added whenever
 * pages of the file are released.
 */
#include "store/text_leak_list.h"

#include <algorithm>
#include <optional>

namespace checkpass::server {

namespace {

// More digits than any 64-bit count: the line is taken for a password.
constexpr std::size_t kMaxCountDigits = 20;

}  // namespace

std::optional<std::uint32_t> ParseLeakCount(std::string_view text) {
  if (text.empty() || text.size() > kMaxCountDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capping after each digit keeps the product far below the 64-bit limit, even for 20 digits.
    // With 99999999999, the tenth digit gives 9999999999, which becomes 4294967295, and the
    // eleventh is capped to the same value again.
    value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), kMaxLeakCount);
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<HashLine> ParseHashLine(std::string_view line) {
  std::size_t colon = 0;
  // The cast matters: a byte above 127 may be a negative char, which would index before the table.
  while (colon < line.size() && kHexDigits.value[static_cast<unsigned char>(line[colon])] < 16) {
    ++colon;
  }
  const std::string_view hash = line.substr(0, colon);
  if (hash.empty()) return std::nullopt;
  // A hash without a colon counts once. "ab12:7" gives the hash "ab12" and 7, while "ab12:" and
  // "ab12x" give nothing.
  if (colon == line.size()) return HashLine{hash, 1};
  if (line[colon] != ':') return std::nullopt;
  const auto count = ParseLeakCount(line.substr(colon + 1));
  if (!count) return std::nullopt;
  return HashLine{hash, *count};
}

std::optional<std::string_view> FirstEntryLine(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && !line.starts_with(kCommentPrefix)) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return std::nullopt;
}

bool StartsAsSha1HashList(std::string_view text) {
  const auto first = FirstEntryLine(text);
  if (!first) return false;
  const auto line = ParseHashLine(*first);
  return line && line->hash.size() == DigestHexDigits(DigestKind::kSha1);
}

namespace {

void AddEntry(std::string_view line, Md5Hasher& hasher, LeakEntries& entries) {
  if (line.empty() || line.starts_with(kCommentPrefix)) return;
  // The order of the tests decides: a bare digest first, then a digest with a count, and whatever
  // fits neither is hashed as a password. So 32 hexadecimal digits followed by ":abc" are a
  // password.
  if (const auto digest = ParseHexDigest(line)) {
    entries.Add(*digest);
    return;
  }
  if (line.size() > kDigestHexLength && line[kDigestHexLength] == ':') {
    const auto digest = ParseHexDigest(line.substr(0, kDigestHexLength));
    const auto count = ParseLeakCount(line.substr(kDigestHexLength + 1));
    if (digest && count) {
      // A count of 0 still ends here, so that the line is not hashed as a password instead.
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
    // Moved on before the line is used. After a final line break the rest is empty, so the loop
    // ends without an extra empty line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    AddEntry(line, hasher, entries);
  }
}

namespace {

// Lists are read in windows of this size, whose pages are then released.
constexpr std::size_t kWindowBytes = std::size_t{16} << 20;

constexpr std::string_view kUtf8ByteOrderMark = "\xef\xbb\xbf";

}  // namespace

bool LooksLikeUtf16(std::string_view text) {
  if (text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff")) return true;
  const std::string_view head = text.substr(0, 64);
  // Zeros must make up at least a quarter of the first 64 bytes. "abcd" in UTF-16 is 8 bytes with
  // 4 zeros, and 16 >= 8 holds. Texts under 4 bytes are not judged this way.
  const auto zeros = static_cast<std::size_t>(std::count(head.begin(), head.end(), '\0'));
  return head.size() >= 4 && zeros * 4 >= head.size();
}

namespace {

// The end of the window that starts at offset: just past a line break, or the text's end.
std::size_t WindowEnd(std::string_view text, std::size_t offset) {
  if (text.size() - offset <= kWindowBytes) return text.size();
  // The search starts a full window ahead, so a window is 16 MiB plus the rest of the line it ends
  // in. A cut at a fixed size would turn one password into two wrong entries.
  const std::size_t newline = text.find('\n', offset + kWindowBytes);
  return newline == std::string_view::npos ? text.size() : newline + 1;
}

}  // namespace

TextLeakListFile::TextLeakListFile(const std::string& path) : path_(path), file_(path) {
  const std::string_view text = file_.text();
  if (LooksLikeUtf16(text)) {
    throw FileError("cannot read " + path +
                    ": it is UTF-16 text; convert it to UTF-8 first (iconv -f UTF-16 -t UTF-8)");
  }
  // Must be set before Text() is used below, or the mark would count as part of the first line.
  if (text.starts_with(kUtf8ByteOrderMark)) start_ = kUtf8ByteOrderMark.size();
  // Only the head is looked at: a first entry past it makes the list a password list.
  sha1_hashes_ = StartsAsSha1HashList(Text().substr(0, kWindowBytes));
  file_.Release(0, std::min(file_.size(), kWindowBytes));
}

std::size_t TextLeakListFile::CountLines(const LoadControl& control) const {
  const std::string_view text = Text();
  std::size_t lines = 0;
  for (std::size_t offset = 0; offset < text.size(); offset += kWindowBytes) {
    control.CheckStop();
    // These windows may cut through a line, unlike those of Read, because only line break bytes
    // are counted.
    const std::string_view window = text.substr(offset, kWindowBytes);
    lines += static_cast<std::size_t>(std::count(window.begin(), window.end(), '\n'));
    file_.Release(start_ + offset, window.size());
  }
  // A last line without a line break counts too: "a\nb" has one break but two lines.
  if (!text.empty() && !text.ends_with('\n')) ++lines;
  return lines;
}

void TextLeakListFile::Read(Md5Hasher& hasher, LeakEntries& entries, const LoadControl& control,
                            std::uint64_t& bytes_done) const {
  const std::string_view text = Text();
  std::size_t offset = 0;
  while (offset < text.size()) {
    control.CheckStop();
    const std::size_t end = WindowEnd(text, offset);
    ParseTextLeakList(text.substr(offset, end - offset), hasher, entries);
    file_.Release(start_ + offset, end - offset);
    // Added to, not set, so that a caller can carry one total across several files.
    bytes_done += end - offset;
    if (control.progress != nullptr) {
      control.progress->Update(bytes_done, entries.digests.size(), "entries read");
    }
    offset = end;
  }
}

void ReadTextLeakList(const std::string& path, Md5Hasher& hasher, LeakEntries& entries) {
  const TextLeakListFile file(path);
  // One digest a line at most: reserving that keeps a large list from being copied as the
  // vector grows, which would double the memory needed while building.
  const LoadControl control;
  entries.Reserve(file.CountLines(control));
  std::uint64_t bytes_done = 0;
  file.Read(hasher, entries, control, bytes_done);
}

}  // namespace checkpass::server
