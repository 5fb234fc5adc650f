// The service's binary index loader, on any file.
//
// Input: a byte, then the file. When the byte is odd, the file's header is mended before
// loading (magic, version and checksum made right), so that the fuzzer reaches the digests
// and counts behind a header no random file gets right by chance.
//
// Beyond "no crash": a file the loader accepts is exactly as long as its header says; the
// lookups of the loaded set (every digest, its range, nearby digests) never read outside
// the digests and counts, which the target checks by searching a copy of them that lies in
// a heap block of exactly that size; in a file whose digests are sorted and unique, every
// digest is found, inside its range.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "store/digest_set.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_file.h"
#include "store/leak_index.h"

namespace {

using namespace checkpass::server;
using fuzzing::Expect;
constexpr const char* kTarget = "leak_index";
constexpr std::size_t kHeaderBytes = 64;

std::uint64_t Fnv1a(const std::string& bytes, std::size_t length) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < length; ++i)
    hash = (hash ^ static_cast<std::uint8_t>(bytes[i])) * 0x100000001b3u;
  return hash;
}

void MendHeader(std::string& file) {
  if (file.size() < kHeaderBytes) file.resize(kHeaderBytes, '\0');
  std::memcpy(file.data(), "CPLEAKIX", 8);
  const std::uint32_t version = 3;
  std::memcpy(file.data() + 8, &version, 4);
  const std::uint64_t checksum = Fnv1a(file, 56);
  std::memcpy(file.data() + 56, &checksum, 8);
}

bool SortedUnique(std::span<const Md5Digest> digests) {
  for (std::size_t i = 1; i < digests.size(); ++i) {
    if (!(digests[i - 1] < digests[i])) return false;
  }
  return true;
}

void Search(const DigestSet& set, bool sorted) {
  const auto digests = set.digests();
  for (std::size_t i = 0; i < digests.size(); ++i) {
    const bool found = set.Contains(digests[i]);
    const auto [first, last] = set.RangeOf(RangePrefixOf(digests[i]));
    Expect(first <= last && last <= digests.size(), kTarget, "a range outside the set");
    if (sorted) {
      Expect(found, kTarget, "a digest of a sorted index is not found");
      Expect(first <= i && i < last, kTarget, "a digest outside its own range");
    }
    set.CountAt(i);
    // Neighbours that are not in the set, on either side.
    Md5Digest near = digests[i];
    near[15] ^= 1;
    set.Contains(near);
  }
  set.Contains(Md5Digest{});
  Md5Digest top;
  top.fill(0xFF);
  set.Contains(top);
  set.RangeOf(0);
  set.RangeOf(kRangeCount - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchFile scratch("leaks.idx");
  fuzzing::FuzzInput input(data, size);
  const bool mend = input.Flag();
  std::string file(input.Rest());
  if (mend) MendHeader(file);
  scratch.Write(file);
  DigestSet loaded;
  try {
    loaded = LoadLeakIndex(scratch.path());
  } catch (const LeakIndexError&) {
    return 0;
  }
  const std::size_t count = loaded.digests().size();
  const std::size_t expected = kHeaderBytes + count * (loaded.counts().empty() ? 16 : 20);
  Expect(expected == file.size(), kTarget, "an index accepted at a size its header denies");
  Expect(loaded.counts().empty() || loaded.counts().size() == count, kTarget,
         "counts and digests out of step");

  // The same set over exactly sized heap copies, where a read past them is caught.
  auto digests =
      std::make_shared<std::vector<Md5Digest>>(loaded.digests().begin(), loaded.digests().end());
  auto counts =
      std::make_shared<std::vector<std::uint32_t>>(loaded.counts().begin(), loaded.counts().end());
  digests->shrink_to_fit();
  counts->shrink_to_fit();
  auto keep = std::make_shared<std::pair<decltype(digests), decltype(counts)>>(digests, counts);
  const DigestSet copy = DigestSet::FromView(keep, *digests, *counts);
  Search(copy, SortedUnique(*digests));
  return 0;
}
