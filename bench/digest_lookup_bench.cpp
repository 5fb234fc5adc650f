// Lookups per second in the service's digest set against std::unordered_set holding the
// same 10 million random digests, measured in the same run, with the bytes each needs a
// digest. The set is measured in memory and as a mapped index file (written to a temporary
// folder and removed). Usage: digest_lookup_bench [COUNT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_set>
#include <vector>

#include <filesystem>

#include "store/digest_set.h"
#include "store/leak_index.h"
#include "store/mapped_read_guard.h"

using checkpass::server::DigestSet;
using checkpass::server::Md5Digest;

namespace {

// Counts the bytes the unordered set allocates, nodes and bucket array alike.
std::size_t g_allocated_bytes = 0;

template <typename T>
struct CountingAllocator {
  using value_type = T;
  CountingAllocator() = default;
  template <typename U>
  CountingAllocator(const CountingAllocator<U>&) {}
  T* allocate(std::size_t n) {
    g_allocated_bytes += n * sizeof(T);  // NOLINT(bugprone-sizeof-expression): T may be a pointer
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    g_allocated_bytes -= n * sizeof(T);  // NOLINT(bugprone-sizeof-expression): T may be a pointer
    std::allocator<T>().deallocate(p, n);
  }
  template <typename U>
  bool operator==(const CountingAllocator<U>&) const {
    return true;
  }
};

// Digests are uniformly distributed already: their first word is a good hash.
struct DigestHash {
  std::size_t operator()(const Md5Digest& digest) const {
    std::uint64_t word;
    std::memcpy(&word, digest.data(), sizeof word);
    return word;
  }
};

using UnorderedDigests =
    std::unordered_set<Md5Digest, DigestHash, std::equal_to<>, CountingAllocator<Md5Digest>>;

std::vector<Md5Digest> RandomDigests(std::size_t count, std::mt19937_64& random) {
  std::vector<Md5Digest> digests(count);
  for (Md5Digest& digest : digests) {
    const std::uint64_t words[2] = {random(), random()};
    std::memcpy(digest.data(), words, sizeof words);
  }
  return digests;
}

// The best of a few rounds, in lookups per second; found counts hits so nothing is elided.
template <typename Lookup>
double LookupsPerSecond(const std::vector<Md5Digest>& probes, Lookup lookup, std::size_t& found) {
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t hits = 0;
    for (const Md5Digest& probe : probes) hits += lookup(probe) ? 1 : 0;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::max(best, double(probes.size()) / took.count());
    found = hits;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000;
  std::mt19937_64 random(20261218);
  std::vector<Md5Digest> members = RandomDigests(count, random);

  // Half of the probes are members, half are not, in random order.
  std::vector<Md5Digest> probes = RandomDigests(count / 2, random);
  for (std::size_t i = 0; i < count / 2; ++i) probes.push_back(members[(i * 7919) % count]);
  std::shuffle(probes.begin(), probes.end(), random);

  UnorderedDigests unordered(members.begin(), members.end());
  const std::size_t unordered_bytes = g_allocated_bytes;
  const DigestSet set = DigestSet::FromDigests(std::move(members));

  std::size_t set_found = 0;
  std::size_t unordered_found = 0;
  const double set_rate = LookupsPerSecond(
      probes, [&](const Md5Digest& d) { return set.Contains(d); }, set_found);
  const double unordered_rate = LookupsPerSecond(
      probes, [&](const Md5Digest& d) { return unordered.count(d) != 0; }, unordered_found);
  std::string folder = (std::filesystem::temp_directory_path() / "digest-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  const std::string index_path = folder + "/bench.idx";
  checkpass::server::WriteLeakIndex(index_path, set);
  std::size_t mapped_found = 0;
  std::size_t guarded_found = 0;
  double mapped_rate = 0;
  double guarded_rate = 0;
  {
    const DigestSet mapped = checkpass::server::LoadLeakIndex(index_path);
    mapped_rate = LookupsPerSecond(
        probes, [&](const Md5Digest& d) { return mapped.Contains(d); }, mapped_found);
    // As the service looks up: inside the guard against an index cut short under it.
    guarded_rate = LookupsPerSecond(
        probes,
        [&](const Md5Digest& d) {
          bool found = false;
          checkpass::server::GuardMappedReads([&] { found = mapped.Contains(d); });
          return found;
        },
        guarded_found);
  }
  std::filesystem::remove_all(folder);

  if (set_found != unordered_found || mapped_found != set_found || guarded_found != set_found) {
    std::fprintf(stderr, "the sets disagree: %zu, %zu (mapped) and %zu hits\n", set_found,
                 mapped_found, unordered_found);
    return 1;
  }

  std::printf("%zu random digests, %zu lookups (half hits)\n", count, probes.size());
  std::printf("  DigestSet (sorted, interpolated):    %8.2f M lookups/s  %6.2f bytes/digest\n",
              set_rate / 1e6, double(set.MemoryBytes()) / double(count));
  std::printf("  DigestSet, mapped index file:        %8.2f M lookups/s\n", mapped_rate / 1e6);
  std::printf("  the same inside the SIGBUS guard:    %8.2f M lookups/s  (%.1f ns a lookup more)\n",
              guarded_rate / 1e6, 1e9 / guarded_rate - 1e9 / mapped_rate);
  std::printf("  std::unordered_set:                  %8.2f M lookups/s  %6.2f bytes/digest\n",
              unordered_rate / 1e6, double(unordered_bytes) / double(count));
  std::printf("  ratio DigestSet / unordered_set: speed %.2f (mapped %.2f), memory %.2f\n",
              set_rate / unordered_rate, mapped_rate / unordered_rate,
              double(set.MemoryBytes()) / double(unordered_bytes));
  return 0;
}
