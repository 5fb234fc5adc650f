// Text leak lists: one entry a line. A line of exactly 32 hexadecimal digits is a digest
// itself, and so is one of 32 hexadecimal digits, a colon and a decimal count
// ("DIGEST:COUNT", the usual form of downloadable leak corpora; count 0 lists nothing). Any
// other line is a password, hashed with MD5 over its bytes as they stand (the line break,
// LF or CR LF, is not part of it). Lines starting with "#!comment:" are skipped, and so are
// empty lines: an empty password is never counted as leaked by a list.
#pragma once

#include <string>
#include <string_view>

#include "leak_entries.h"
#include "md5_hasher.h"

namespace checkpass::server {

// Appends every entry of the list text.
void ParseTextLeakList(std::string_view text, Md5Hasher& hasher, LeakEntries& entries);

// Reads the list file at path; throws FileError when it cannot be read.
void ReadTextLeakList(const std::string& path, Md5Hasher& hasher, LeakEntries& entries);

}  // namespace checkpass::server
