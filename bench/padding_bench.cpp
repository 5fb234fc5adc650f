// The cost of padding range answers, and what padding a static tree costs on disk.
//
// Per answer: a range of 95 listed digests (the mean at 100 million digests) answered
// padded as the service does (PadRangeAnswer: getrandom(2) bytes, sorted padding among the
// listed lines, about 40 KB), against the same range's unpadded lines, the peer. The
// random bytes alone (PaddingRandom::Fill of as many bytes) are shown too.
//
// Per tree: 2^20 ranges synthesised at 100 million random digests (each range's size drawn
// from the Poisson law the list gives it, counts of 1; nothing is written), padded as
// `export-ranges --padded` pads them: every range to the longest one plus the least
// padding. Prints the CPU time of padding the tree against formatting it unpadded, and the
// tree's size in bytes and in 4 KB file-system blocks, unpadded, padded to one length, and
// padded to a few size classes (with the bits of the prefix that a class still reveals).
// Usage: padding_bench [DIGESTS]   (default 100000000)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "store/range_answer.h"
#include "store/range_padding.h"

namespace {

using namespace checkpass::server;
using Clock = std::chrono::steady_clock;

// The answers measured are MD5 ranges (27 digits after the prefix).
const std::size_t kMd5SuffixDigits = RangeSuffixDigits(DigestKind::kMd5);

constexpr std::size_t kBlock = 4096;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

std::size_t Blocks(std::size_t bytes) {
  return (bytes + kBlock - 1) / kBlock * kBlock;
}

// The lines of one synthesised range: count random digests under the prefix, count 1 each.
std::string RangeLines(std::uint32_t prefix, std::size_t count, std::mt19937_64& random) {
  std::vector<RangeEntry> entries(count);
  for (RangeEntry& entry : entries) {
    const std::uint64_t high = random();
    const std::uint64_t low = random();
    for (int i = 0; i < 8; ++i) {
      entry.digest[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
      entry.digest[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    }
    entry.digest[0] = static_cast<std::uint8_t>(prefix >> 12);
    entry.digest[1] = static_cast<std::uint8_t>(prefix >> 4);
    entry.digest[2] = static_cast<std::uint8_t>((prefix & 0xF) << 4 | (entry.digest[2] & 0xF));
    entry.count = 1;
  }
  std::sort(entries.begin(), entries.end(),
            [](const RangeEntry& a, const RangeEntry& b) { return a.digest < b.digest; });
  std::string lines;
  AppendRangeLines(DigestKind::kMd5, entries, lines);
  return lines;
}

void PerAnswer() {
  std::mt19937_64 random(5);
  const std::string lines = RangeLines(0x5F4DC, 95, random);
  PaddingRandom padding;
  constexpr int kRounds = 3000;
  std::size_t sink = 0;

  std::vector<RangeEntry> entries(95);
  const auto unpadded_start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::string body;
    body.reserve(lines.size());
    body.append(lines);  // stands for AppendRangeLines' own copy out of the index
    sink += body.size();
  }
  const double unpadded = Seconds(Clock::now() - unpadded_start) / kRounds;

  std::size_t padded_bytes = 0;
  const auto padded_start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    const std::string body = PadRangeAnswer(lines, kMd5SuffixDigits, padding);
    padded_bytes += body.size();
    sink += body[body.size() / 2];
  }
  const double padded = Seconds(Clock::now() - padded_start) / kRounds;

  // As many random bytes as one answer's padding suffixes take.
  const std::size_t random_bytes = (padded_bytes / kRounds - lines.size()) /
                                   ShortestPaddingLine(kMd5SuffixDigits) *
                                   ((kMd5SuffixDigits + 1) / 2);
  std::vector<unsigned char> bytes(random_bytes);
  const auto random_start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    padding.Fill(bytes.data(), bytes.size());
    sink += bytes[0];
  }
  const double random_only = Seconds(Clock::now() - random_start) / kRounds;

  // A peer that needs no padding at all: formatting the 95 lines from their entries.
  std::mt19937_64 again(5);
  for (RangeEntry& entry : entries) {
    for (auto& byte : entry.digest) byte = static_cast<std::uint8_t>(again());
    entry.count = 1;
  }
  const auto format_start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::string body;
    AppendRangeLines(DigestKind::kMd5, entries, body);
    sink += body.size();
  }
  const double format = Seconds(Clock::now() - format_start) / kRounds;

  std::printf("per answer (95 listed digests, %d answers, sink %zu):\n", kRounds, sink % 10);
  std::printf("  unpadded lines formatted from the entries %9.2f us\n", format * 1e6);
  std::printf("  padded as the service pads              %9.2f us  (%.0f bytes)\n", padded * 1e6,
              static_cast<double>(padded_bytes) / kRounds);
  std::printf("    of which getrandom bytes (%zu)        %9.2f us\n", random_bytes,
              random_only * 1e6);
  std::printf("  ratio padded / unpadded formatting      %9.1f\n", padded / format);
  (void)unpadded;
}

struct Tree {
  std::vector<std::size_t> lengths;  // unpadded bytes of each range
  std::size_t longest = 0;
  double format_seconds = 0;
};

Tree Synthesise(std::uint64_t digests) {
  const double mean = static_cast<double>(digests) / kRangeCount;
  std::mt19937_64 random(17);
  std::poisson_distribution<std::size_t> sizes(mean);
  Tree tree;
  tree.lengths.resize(kRangeCount);
  const auto start = Clock::now();
  for (std::uint32_t prefix = 0; prefix < kRangeCount; ++prefix) {
    tree.lengths[prefix] = RangeLines(prefix, sizes(random), random).size();
    tree.longest = std::max(tree.longest, tree.lengths[prefix]);
  }
  tree.format_seconds = Seconds(Clock::now() - start);
  return tree;
}

// Pads every range to one length as export-ranges --padded does; the CPU time.
double PadTree(std::uint64_t digests, std::size_t length) {
  const double mean = static_cast<double>(digests) / kRangeCount;
  std::mt19937_64 random(17);
  std::poisson_distribution<std::size_t> sizes(mean);
  PaddingRandom padding;
  std::size_t sink = 0;
  const auto start = Clock::now();
  for (std::uint32_t prefix = 0; prefix < kRangeCount; ++prefix) {
    const std::string lines = RangeLines(prefix, sizes(random), random);
    sink += PadRangeLines(lines, kMd5SuffixDigits, length, padding).size();
  }
  const double seconds = Seconds(Clock::now() - start);
  if (sink != static_cast<std::size_t>(kRangeCount) * length) std::printf("  (lengths differ!)\n");
  return seconds;
}

// classes size classes at equal shares of the ranges: each range padded to the top of its
// class. Prints bytes, blocks and the entropy of the class a file's size shows.
void SizeClasses(const Tree& tree, int classes) {
  std::vector<std::size_t> sorted = tree.lengths;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t least = LeastPadding(kMd5SuffixDigits);
  std::vector<std::size_t> tops;
  for (int c = 1; c <= classes; ++c) {
    const std::size_t at = std::min(sorted.size() - 1, sorted.size() * c / classes - 1);
    tops.push_back(sorted[at] + least);
  }
  tops.back() = tree.longest + least;
  std::vector<std::size_t> members(classes, 0);
  std::size_t bytes = 0, blocks = 0;
  for (std::size_t length : tree.lengths) {
    const int c =
        static_cast<int>(std::lower_bound(tops.begin(), tops.end(), length + least) - tops.begin());
    ++members[c];
    bytes += tops[c];
    blocks += Blocks(tops[c]);
  }
  double bits = 0;
  for (std::size_t m : members) {
    if (m == 0) continue;
    const double p = static_cast<double>(m) / static_cast<double>(tree.lengths.size());
    bits -= p * std::log2(p);
  }
  std::printf(
      "  %d size classes (tops %zu..%zu)     %8.2f GB  %8.2f GB in blocks  reveals %.2f bits\n",
      classes, tops.front(), tops.back(), static_cast<double>(bytes) / 1e9,
      static_cast<double>(blocks) / 1e9, bits);
}

void PerTree(std::uint64_t digests) {
  const Tree tree = Synthesise(digests);
  std::size_t bytes = 0, blocks = 0;
  for (std::size_t length : tree.lengths) {
    bytes += length;
    blocks += length == 0 ? 0 : Blocks(length);
  }
  // What an unpadded file's size reveals: the entropy of the length distribution.
  std::vector<std::size_t> sorted = tree.lengths;
  std::sort(sorted.begin(), sorted.end());
  double bits = 0;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    const double p = static_cast<double>(j - i) / static_cast<double>(sorted.size());
    bits -= p * std::log2(p);
    i = j;
  }
  const std::size_t length = tree.longest + LeastPadding(kMd5SuffixDigits);
  const double pad_seconds = PadTree(digests, length);

  std::printf("per tree (%llu digests, 2^20 ranges, longest %zu bytes):\n",
              static_cast<unsigned long long>(digests), tree.longest);
  std::printf("  synthesising and formatting, unpadded %8.2f s\n", tree.format_seconds);
  std::printf(
      "  the same, padded to %zu bytes       %8.2f s  (padding alone %.2f s, %.2f us a range)\n",
      length, pad_seconds, pad_seconds - tree.format_seconds,
      (pad_seconds - tree.format_seconds) / kRangeCount * 1e6);
  std::printf(
      "  unpadded                             %8.2f GB  %8.2f GB in blocks  reveals %.2f bits\n",
      static_cast<double>(bytes) / 1e9, static_cast<double>(blocks) / 1e9, bits);
  std::printf(
      "  padded to one length                 %8.2f GB  %8.2f GB in blocks  reveals 0 bits\n",
      static_cast<double>(length) * kRangeCount / 1e9,
      static_cast<double>(Blocks(length)) * kRangeCount / 1e9);
  for (int classes : {2, 4, 8}) SizeClasses(tree, classes);
  std::printf("  ratio padded / unpadded bytes        %8.2f\n",
              static_cast<double>(length) * kRangeCount / static_cast<double>(bytes));
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t digests = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000'000;
  PerAnswer();
  PerTree(digests);
  return 0;
}
