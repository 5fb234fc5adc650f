// The answers of the range exchange: the lines of a range ("SUFFIX:COUNT", the digests'
// last 27 hexadecimal digits in upper case; store/range_padding.h pads them), and the
// entity tag that lets caches revalidate them. The static export writes the same
// lines, so a file of an exported tree equals the service's unpadded answer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/leak_set.h"

namespace checkpass::server {

inline constexpr std::size_t kRangePrefixDigits = 5;
// The 20-bit prefix named by exactly five hexadecimal digits, either case; none otherwise.
std::optional<std::uint32_t> ParseRangePrefix(std::string_view text);

// The prefix as five upper-case digits, the name of its file in an exported tree.
std::string RangePrefixText(std::uint32_t prefix);

// Appends "SUFFIX:COUNT\r\n" for each entry.
void AppendRangeLines(std::span<const RangeEntry> entries, std::string& body);

// The number of hexadecimal digits after the prefix.
inline constexpr std::size_t kRangeSuffixDigits = kDigestHexLength - kRangePrefixDigits;

// A quoted tag that changes whenever the range's digests or counts change: a hash of them
// and the prefix, so every service that answers from the same list gives the same tag.
std::string RangeEntityTag(std::uint32_t prefix, std::span<const RangeEntry> entries);

}  // namespace checkpass::server
