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
#include <string>
#include <string_view>

#include "store/leak_entries.h"
#include "store/load_control.h"
#include "store/mapped_file.h"
#include "store/md5_hasher.h"

namespace checkpass::server {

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
  std::size_t size() const { return file_.size(); }

 private:
  std::string_view Text() const { return file_.text().substr(start_); }

  std::string path_;
  MappedFile file_;
  std::size_t start_ = 0;  // past a byte order mark
};

// Reads the list file at path; throws FileError when it cannot be read.
void ReadTextLeakList(const std::string& path, Md5Hasher& hasher, LeakEntries& entries);

}  // namespace checkpass::server
