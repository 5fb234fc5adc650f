// The answers of the range exchange: the lines of a range ("SUFFIX:COUNT", the hashes'
// digits after the prefix in upper case: 27 for MD5 and NTLM, 35 for SHA-1;
// store/range_padding.h pads them), and the entity tag that lets caches revalidate them.
// The static export writes the same lines, so a file of an exported tree equals the
// service's unpadded answer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/digest_kind.h"
#include "store/leak_set.h"

namespace checkpass::server {

inline constexpr std::size_t kRangePrefixDigits = 5;
// The 20-bit prefix named by exactly five hexadecimal digits, either case; none otherwise.
std::optional<std::uint32_t> ParseRangePrefix(std::string_view text);

// The prefix as five upper-case digits, the name of its file in an exported tree.
std::string RangePrefixText(std::uint32_t prefix);

// Digits of a suffix: 27 for MD5 and NTLM, 35 for SHA-1.
std::size_t RangeSuffixDigits(DigestKind kind);

// Appends "SUFFIX:COUNT\r\n" for each entry.
void AppendRangeLines(DigestKind kind, std::span<const RangeEntry> entries, std::string& body);

// A quoted tag that changes whenever the range's hashes or counts change: a hash of them,
// the kind and the prefix, so every service that answers from the same list gives the same
// tag (MD5's are those of services before kinds).
std::string RangeEntityTag(DigestKind kind, std::uint32_t prefix,
                           std::span<const RangeEntry> entries);

}  // namespace checkpass::server
