#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <set>
#include <string>

#include "store/digest_search.h"

namespace checkpass::server {
namespace {

Md5Digest DigestOfWords(std::uint64_t high, std::uint64_t low) {
  Md5Digest digest{};
  for (int i = 0; i < 8; ++i) {
    digest[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
    digest[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  }
  return digest;
}

std::vector<Md5Digest> Sorted(std::vector<Md5Digest> digests) {
  std::sort(digests.begin(), digests.end(),
            [](const Md5Digest& a, const Md5Digest& b) { return DigestKey(a) < DigestKey(b); });
  digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
  return digests;
}

std::vector<Md5Digest> Uniform(std::size_t count, std::uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Md5Digest> digests(count);
  for (Md5Digest& digest : digests) digest = DigestOfWords(random(), random());
  return digests;
}

// A search over digests that records which positions it read, refusing any outside.
struct ProbedSearch {
  const std::vector<Md5Digest>& digests;
  std::vector<std::size_t> probes;

  std::size_t LowerBound(const Md5Digest& digest) {
    probes.clear();
    return DigestLowerBound(digests.size(), DigestKey(digest), [this](std::size_t i) {
      probes.push_back(i);
      return DigestKey(digests.at(i));
    });
  }
  // 64-byte lines read, counted as distinct 4-digest groups.
  std::size_t LinesRead() const {
    std::set<std::size_t> lines;
    for (const std::size_t i : probes) lines.insert(i / 4);
    return lines.size();
  }
};

std::size_t ProbeLimit(std::size_t count) {
  return kMaxInterpolationSteps + 2 * std::bit_width(count);
}

// Sorted lists of many shapes: the answer is always std::lower_bound's, and the probes
// stay within the logarithmic limit however badly the digests are spread.
TEST(DigestLowerBound, MatchesLowerBoundWithinTheProbeLimit) {
  struct Shape {
    std::string name;
    std::vector<Md5Digest> digests;
  };
  std::vector<Shape> shapes;
  shapes.push_back({"empty", {}});
  shapes.push_back({"one", {DigestOfWords(1ull << 63, 5)}});
  shapes.push_back({"uniform", Sorted(Uniform(20000, 1))});
  {
    std::vector<Md5Digest> digests;       // leading words 1, 2, 4, ...: each step of the
    for (int bit = 0; bit < 64; ++bit) {  // interpolation lands next to the last
      for (std::uint64_t low = 0; low < 100; ++low) {
        digests.push_back(DigestOfWords(std::uint64_t{1} << bit, low));
      }
    }
    shapes.push_back({"geometric", Sorted(digests)});
  }
  {
    std::vector<Md5Digest> digests;  // one leading word for all: nothing to interpolate
    for (std::uint64_t low = 0; low < 5000; ++low) {
      digests.push_back(DigestOfWords(0x4242424242424242u, low * 3));
    }
    shapes.push_back({"shared leading word", Sorted(digests)});
  }
  {
    std::vector<Md5Digest> digests = Uniform(10000, 2);  // most at the very bottom
    for (std::size_t i = 0; i < digests.size(); i += 10) digests[i][0] = 0xff;
    for (std::size_t i = 1; i < digests.size(); i += 10) digests[i].fill(0xff);
    for (std::size_t i = 2; i < digests.size(); i += 10) {
      std::fill(digests[i].begin(), digests[i].begin() + 7, 0);
    }
    for (std::size_t i = 3; i < digests.size(); i += 10) std::fill_n(digests[i].begin(), 4, 0);
    shapes.push_back({"ends and clusters", Sorted(digests)});
  }

  for (const Shape& shape : shapes) {
    ProbedSearch search{shape.digests, {}};
    std::vector<Md5Digest> keys = Uniform(3000, 3);
    for (const Md5Digest& digest : shape.digests) {
      keys.push_back(digest);
      Md5Digest next = digest;
      next[15] ^= 1;
      keys.push_back(next);
    }
    keys.push_back(Md5Digest{});
    keys.push_back(DigestOfWords(UINT64_MAX, UINT64_MAX));
    std::size_t most_probes = 0;
    for (const Md5Digest& key : keys) {
      const auto expected =
          std::lower_bound(shape.digests.begin(), shape.digests.end(), DigestKey(key),
                           [](const Md5Digest& a, const DigestKey& b) { return DigestKey(a) < b; });
      ASSERT_EQ(search.LowerBound(key), std::size_t(expected - shape.digests.begin()))
          << shape.name << " " << DigestToHex(key);
      most_probes = std::max(most_probes, search.probes.size());
    }
    EXPECT_LE(most_probes, ProbeLimit(shape.digests.size())) << shape.name;
  }
}

// Evenly spread digests, as MD5 gives: a lookup in a million reads a few cache lines, where
// a bisection would read about twenty.
TEST(DigestLowerBound, ReadsFewLinesOfEvenlySpreadDigests) {
  const std::vector<Md5Digest> digests = Sorted(Uniform(1 << 20, 4));
  ProbedSearch search{digests, {}};
  std::mt19937_64 random(8);
  std::size_t lines = 0;
  std::size_t most_lines = 0;
  constexpr int kLookups = 20000;
  for (int i = 0; i < kLookups; ++i) {
    const Md5Digest key =
        i % 2 == 0 ? digests[random() % digests.size()] : DigestOfWords(random(), random());
    search.LowerBound(key);
    lines += search.LinesRead();
    most_lines = std::max(most_lines, search.LinesRead());
  }
  EXPECT_LE(double(lines) / kLookups, 4.0);
  EXPECT_LE(most_lines, 12u);
}

// Digests out of order (a corrupt index that claims to be sorted): any answer will do, but
// every read stays inside the array.
TEST(DigestLowerBound, StaysInsideAnArrayOutOfOrder) {
  std::vector<Md5Digest> reversed = Sorted(Uniform(5000, 5));
  std::reverse(reversed.begin(), reversed.end());
  std::vector<Md5Digest> shuffled = Uniform(5000, 6);
  std::vector<Md5Digest> repeated(3000, DigestOfWords(0x8000000000000000u, 1));
  for (const std::vector<Md5Digest>* digests : {&reversed, &shuffled, &repeated}) {
    ProbedSearch search{*digests, {}};
    for (const Md5Digest& key : Uniform(2000, 7)) {
      EXPECT_LE(search.LowerBound(key), digests->size());
      EXPECT_LE(search.probes.size(), ProbeLimit(digests->size()));
    }
  }
}

}  // namespace
}  // namespace checkpass::server
