// The check a mirrored range answer passes before it may replace the file of its range:
// lines SUFFIX:COUNT of the kind's suffix length, as the public range convention sends them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace checkpass::server {

// The kinds a mirror fetches, with the query-string value that names each.
enum class MirrorKind { kSha1, kNtlm };

std::string_view MirrorModeName(MirrorKind kind);
// Hexadecimal digits of a line's suffix: the hash's digits after the five of the prefix,
// 35 for SHA-1 and 27 for NTLM.
std::size_t MirrorSuffixLength(MirrorKind kind);
// "sha1" or "ntlm", compared without case; none for any other text.
std::optional<MirrorKind> MirrorKindNamed(std::string_view name);

// Empty when body is a whole range of the kind: lines of exactly the suffix length in
// hexadecimal (either case), a colon and 1 to 20 decimal digits, each ended by LF or CR LF,
// the last line's end optional; an empty body is an empty range. Otherwise why not (the
// first bad line's number, never its text).
std::string RangeLinesProblem(std::string_view body, MirrorKind kind);

}  // namespace checkpass::server
