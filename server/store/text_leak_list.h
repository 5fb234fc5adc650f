// Text leak lists: one entry a line. A line of exactly 32 hexadecimal digits is a digest
// itself, and so is one of 32 hexadecimal digits, a colon and a decimal count
// ("DIGEST:COUNT", the usual form of downloadable leak corpora; count 0 lists nothing). Any
// other line is a password, hashed with MD5 over its bytes as they stand (the line break,
// LF or CR LF, is not part of it). Lines starting with "#!comment:" are skipped, and so are
// empty lines: an empty password is never counted as leaked by a list.
//
// A file may start with a UTF-8 byte order mark, which is not part of its first line. A
// UTF-16 file is refused: its lines hashed as bytes would match no password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/digest_kind.h"
#include "store/leak_entries.h"
#include "store/load_control.h"
#include "store/mapped_file.h"
#include "store/md5_hasher.h"

namespace checkpass::server {

inline constexpr std::string_view kCommentPrefix = "#!comment:";

// The count of "HASH:COUNT", saturated at 4,294,967,295; none when the text is not 1 to 20
// decimal digits.
std::optional<std::uint32_t> ParseLeakCount(std::string_view text);

// A line "HASH" or "HASH:COUNT" of hexadecimal digits (any number of them, either case).
struct HashLine {
  std::string_view hash;
  std::uint32_t count;
};
std::optional<HashLine> ParseHashLine(std::string_view line);

// The first line of text that is neither empty nor a comment, without its line break.
std::optional<std::string_view> FirstEntryLine(std::string_view text);

// Whether a list's first entry is a SHA-1 hash (40 hexadecimal digits, maybe ":COUNT"): the
// list is then SHA-1 hashes, not passwords.
bool StartsAsSha1HashList(std::string_view text);

// UTF-16 text, by its byte order mark or, without one, by the zero bytes that UTF-16 gives
// every ASCII character: a text list has none.
bool LooksLikeUtf16(std::string_view text);

// Appends every entry of the list text.
void ParseTextLeakList(std::string_view text, Md5Hasher& hasher, LeakEntries& entries);

// A list file, mapped.
class TextLeakListFile {
 public:
  // Throws FileError when the file cannot be read or is UTF-16 text.
  explicit TextLeakListFile(const std::string& path);

  // How many entries the file may hold at most (its lines), read without keeping the file
  // in memory.
  std::size_t CountLines(const LoadControl& control) const;
  // Appends every entry, releasing the pages read as it goes; adds the bytes read to
  // bytes_done for the progress report. Throws LoadStopped when stopped.
  void Read(Md5Hasher& hasher, LeakEntries& entries, const LoadControl& control,
            std::uint64_t& bytes_done) const;

  const std::string& path() const { return path_; }
  // A list of SHA-1 hashes (see StartsAsSha1HashList), which gives no MD5 entry.
  bool sha1_hashes() const { return sha1_hashes_; }
  std::size_t size() const { return file_.size(); }

 private:
  std::string_view Text() const { return file_.text().substr(start_); }

  std::string path_;
  MappedFile file_;
  std::size_t start_ = 0;  // past a byte order mark
  bool sha1_hashes_ = false;
};

// Reads the list file at path; throws FileError when it cannot be read.
void ReadTextLeakList(const std::string& path, Md5Hasher& hasher, LeakEntries& entries);

}  // namespace checkpass::server
