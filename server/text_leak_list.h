// Text leak lists: one entry a line. A line of exactly 32 hexadecimal digits is a digest
// itself; any other line is a password, hashed with MD5 over its bytes as they stand (the
// line break, LF or CR LF, is not part of it). Lines starting with "#!comment:" are
// skipped, and so are empty lines: an empty password is never counted as leaked by a list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "digest.h"
#include "md5_hasher.h"

namespace checkpass::server {

// Appends the digest of every entry of the list text to digests.
void ParseTextLeakList(std::string_view text, Md5Hasher& hasher, std::vector<Md5Digest>& digests);

// Reads the list file at path; throws FileError when it cannot be read.
void ReadTextLeakList(const std::string& path, Md5Hasher& hasher, std::vector<Md5Digest>& digests);

}  // namespace checkpass::server
