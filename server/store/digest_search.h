// Finding a digest in a sorted array of unique digests without any table beside it.
//
// MD5 digests are spread evenly, so a digest's leading 64 bits say where in the array it
// belongs: an interpolation between the two digests known to bracket it lands within about
// the square root of the bracket's width, and a few such steps narrow a billion digests to a
// cache line. A list of chosen digests need not be spread, so interpolation gets a fixed
// number of steps and plain bisection finishes: O(log n) probes whatever the list.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/digest.h"

namespace checkpass::server {

// The digest as two big-endian words, so that word order is byte order.
struct DigestKey {
  std::uint64_t high;
  std::uint64_t low;

  DigestKey(std::uint64_t high_word, std::uint64_t low_word) : high(high_word), low(low_word) {}
  explicit DigestKey(const Md5Digest& digest) {
    std::memcpy(&high, digest.data(), 8);
    std::memcpy(&low, digest.data() + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
      high = __builtin_bswap64(high);
      low = __builtin_bswap64(low);
    }
  }
  bool operator<(const DigestKey& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
  bool operator==(const DigestKey& other) const = default;
};

// Interpolation steps at most. Evenly spread digests need about log2(log2(n)) of them,
// four or five for a billion.
inline constexpr int kMaxInterpolationSteps = 6;
// Within this many digests of the key (a few cache lines), interpolating gains nothing.
inline constexpr std::size_t kNearWidth = 16;

// The first position in [low, high) whose key is not less than key, or high, where every
// digest before low is less than key and none from high on is: plain bisection.
template <typename KeyAt>
std::size_t Bisect(std::size_t low, std::size_t high, const DigestKey& key, KeyAt&& key_at) {
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (key_at(middle) < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// The same for a key known to lie near low: a gallop up from low (1, 2, 4, ... digests away)
// to a stride that holds it, then a bisection of that stride. O(log(distance)) probes.
template <typename KeyAt>
std::size_t GallopUp(std::size_t low, std::size_t high, const DigestKey& key, KeyAt&& key_at) {
  for (std::size_t stride = 1; stride <= high - low; stride *= 2) {
    const std::size_t probe = low + stride - 1;
    if (key_at(probe) < key) {
      low = probe + 1;
    } else {
      high = probe;
      break;
    }
  }
  return Bisect(low, high, key, key_at);
}

// The position of the first of count sorted, unique digests that is not less than key, or
// count. key_at(i) gives digest i's key and is called once a probe, only for i < count, so
// an array that is not in order gives a wrong answer but never a read outside it.
//
// Interpolation narrows the bracket [low, high) around the key until a step moves a bound by
// only a few digests: the key is then near that bound, and a gallop from it (1, 2, 4, ...
// digests away) and a bisection of the last stride finish. At most kMaxInterpolationSteps +
// 2 x bit_width(count) probes.
template <typename KeyAt>
std::size_t DigestLowerBound(std::size_t count, const DigestKey& key, KeyAt&& key_at) {
  std::size_t low = 0;       // every digest before low is less than the key
  std::size_t high = count;  // no digest from high on is
  // Leading words of the digests just outside the bracket, or the ends of the range.
  std::uint64_t low_word = 0;
  std::uint64_t high_word = UINT64_MAX;
  bool raised_low = true;  // which bound the last probe moved: the key is likely near it
  for (int step = 0; step < kMaxInterpolationSteps && high - low > kNearWidth; ++step) {
    // In a sorted array low_word <= key.high <= high_word; anything else is a corrupt
    // array, left to the search below so that the fraction stays within [0, 1].
    if (key.high < low_word || key.high > high_word) break;
    const std::uint64_t span = high_word - low_word;
    if (span == 0) break;  // the whole bracket shares the key's leading word
    const double fraction = double(key.high - low_word) / double(span);
    std::size_t probe = low + static_cast<std::size_t>(fraction * double(high - low));
    if (probe >= high) probe = high - 1;  // rounding may reach the end
    const DigestKey probed = key_at(probe);
    std::size_t moved = 0;
    if (probed < key) {
      moved = probe + 1 - low;
      low = probe + 1;
      low_word = probed.high;
      raised_low = true;
    } else if (key < probed) {
      moved = high - probe;
      high = probe;
      high_word = probed.high;
      raised_low = false;
    } else {
      return probe;
    }
    if (moved <= kNearWidth) break;
  }
  // Gallop from the bound moved last towards the other, to a stride that holds the key.
  if (raised_low) return GallopUp(low, high, key, key_at);
  for (std::size_t stride = 1; stride <= high - low; stride *= 2) {
    const std::size_t probe = high - stride;
    if (key_at(probe) < key) {
      low = probe + 1;
      break;
    }
    high = probe;
  }
  return Bisect(low, high, key, key_at);
}

}  // namespace checkpass::server
