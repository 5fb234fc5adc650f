// The sources a table of one kind is built from, each read once from start to end:
//   - a list file: a hash list when its first entry is a hash of the kind's length
//     ("HASH" or "HASH:COUNT", either case, LF or CR LF; a line of any other form is
//     skipped and counted in one warning), refused when it is a hash of another kind's
//     length, else a password list (each line hashed as the kind's passwords are, see
//     PasswordHasher; 32-digit MD5 digest lines count for MD5 only, as in text lists);
//   - "-": standard input, read the same way, so that a generator or a decompressor can
//     feed a build;
//   - a folder of ranges: XXXXX.txt (five upper-case hexadecimal digits) for each range,
//     holding its "SUFFIX:COUNT" lines; files whose names start with a dot are not read.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "store/digest_kind.h"
#include "store/hash_sorter.h"
#include "store/load_control.h"

namespace checkpass::server {

// A source of another kind than the one being built, or of no usable form; the message
// names it and the option that reads it.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SourceTally {
  std::uint64_t entries = 0;  // hashes given to the sink
  std::uint64_t bytes = 0;    // bytes read, for the progress report
};

// How a list file's form is told. A source of an index is a hash list of the kind built,
// refused when of another kind, else passwords. A text list served as it stands (--leaks)
// is a SHA-1 hash list when its first entry is one, which gives no hash of another kind;
// else passwords, with today's 32-digit MD5 digest lines.
enum class ListRule { kIndexSource, kTextList };

// Reads source (a file, a folder of ranges or "-") as hashes of kind into sink; throws
// FileError when it cannot be read, SourceError, LoadStopped.
void ReadHashSource(const std::string& source, DigestKind kind, HashSink& sink,
                    const LoadControl& control, SourceTally& tally,
                    ListRule rule = ListRule::kIndexSource);

}  // namespace checkpass::server
