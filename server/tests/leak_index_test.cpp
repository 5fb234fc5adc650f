#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "store/leak_index.h"
#include "store/leak_sources.h"
#include "test_support.h"

namespace checkpass::server {
namespace {

using testing::TemporaryFolder;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header's checksum: FNV-1a over its first 56 bytes, stored in its last 8.
void SealHeader(std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < 56; ++i) {
    // The cast matters for bytes of 0x80 and up: a negative char would be widened with ones in all
    // the high bits and give a different hash.
    hash = (hash ^ static_cast<std::uint8_t>(bytes[i])) * 0x100000001b3u;
  }
  // The checksum lies just past the 56 bytes it covers, so sealing a header again does not change
  // it.
  std::memcpy(bytes.data() + 56, &hash, 8);
}

// The bytes with a little-endian field of the header replaced and the checksum made right
// again, so that the loader gets past the checksum to the field itself.
template <typename Field>
std::string WithSealedField(std::string bytes, std::size_t offset, Field value) {
  // The type of value decides how many bytes are replaced, so it must match the field: four bytes
  // for the version at 8, eight for the count at 16 and the flags at 24. The string is a copy, so
  // the caller's bytes stay as they were.
  std::memcpy(bytes.data() + offset, &value, sizeof value);
  SealHeader(bytes);
  return bytes;
}

// An index in the older layout: version 1 with a bucket table of 2^bits + 1 u64 starts
// before the digests, the header otherwise as now.
std::string OlderLayoutIndex(const DigestSet& set, std::uint32_t bits) {
  std::string bytes(64, '\0');
  std::memcpy(bytes.data(), "CPLEAKIX", 8);
  const std::uint32_t version = 1;
  std::memcpy(bytes.data() + 8, &version, 4);
  std::memcpy(bytes.data() + 12, &bits, 4);
  const std::uint64_t count = set.size();
  const std::uint64_t flags = 1;
  std::memcpy(bytes.data() + 16, &count, 8);
  std::memcpy(bytes.data() + 24, &flags, 8);
  SealHeader(bytes);
  // The <= yields the extra start: bits of 4 give 17 starts, or 136 bytes. Bucket 0 starts at 0
  // and the others at count, which puts every digest into the first bucket and keeps the starts
  // from decreasing.
  for (std::uint64_t bucket = 0; bucket <= (std::uint64_t{1} << bits); ++bucket) {
    const std::uint64_t start = bucket == 0 ? 0 : count;
    bytes.append(reinterpret_cast<const char*>(&start), 8);
  }
  bytes.append(reinterpret_cast<const char*>(set.digests().data()), set.digests().size_bytes());
  return bytes;
}

// Gives each test its own folder with a list, its index and the set both came from, so a test may
// overwrite or add files without disturbing another. The set read from the list is the reference
// for what a loaded index must answer.
class LeakIndexTest : public ::testing::Test {
 protected:
  LeakIndexTest() {
    std::string list = "#!comment: test list\n";
    for (int i = 0; i < 3000; ++i) list += "password" + std::to_string(i) + "\n";
    list += "5f4dcc3b5aa765d61d8327deb882cf99\n";
    list_path_ = folder_.WriteFile("leaks.lst", list);
    index_path_ = (folder_.path() / "leaks.idx").string();
    from_list_ = ReadTextLeakLists({list_path_});
    WriteLeakIndex(index_path_, from_list_);
  }

  // Writes bytes as an index file and returns the loader's complaint.
  std::string RefusalOf(const std::string& bytes) {
    // Every call reuses the name broken.idx, which lets the tests look for it in the message. An
    // empty result means that the file loaded, so a search for an expected word then fails. Only
    // LeakIndexError is caught; another exception would fail the test.
    const std::string path = folder_.WriteFile("broken.idx", bytes);
    try {
      LoadLeakIndex(path);
    } catch (const LeakIndexError& error) {
      return error.what();
    }
    return "";
  }

  TemporaryFolder folder_;
  std::string list_path_;
  std::string index_path_;
  DigestSet from_list_;
};

TEST_F(LeakIndexTest, LoadedIndexAnswersLikeTheList) {
  const DigestSet loaded = LoadLeakIndex(index_path_);
  // A different size must end the test here, because the std::equal below is given no end for its
  // second range and reads as many digests as the loaded set has.
  ASSERT_EQ(loaded.size(), from_list_.size());
  EXPECT_TRUE(
      std::equal(loaded.digests().begin(), loaded.digests().end(), from_list_.digests().begin()));
  std::mt19937_64 random(5);
  for (int i = 0; i < 2000; ++i) {
    Md5Digest probe{};
    for (std::uint8_t& byte : probe) byte = static_cast<std::uint8_t>(random());
    ASSERT_EQ(loaded.Contains(probe), from_list_.Contains(probe));
  }
  for (const Md5Digest& digest : from_list_.digests()) ASSERT_TRUE(loaded.Contains(digest));
  // Nothing but a header and the digests, on disk and mapped.
  EXPECT_EQ(std::filesystem::file_size(index_path_), 64 + from_list_.size() * 16);
  EXPECT_EQ(loaded.MemoryBytes(), from_list_.size() * 16);
}

// A write over the mapped file that keeps its size and leaves its modification time as it
// was (the same clock tick, or set back) is still seen; a new file renamed over the name
// is not a change of the mapped one.
TEST_F(LeakIndexTest, AChangeInPlaceIsSeenEvenWithTheTimeKept) {
  const DigestSet loaded = LoadLeakIndex(index_path_);
  EXPECT_FALSE(loaded.ChangedInPlace());
  struct stat before {};
  ASSERT_EQ(::stat(index_path_.c_str(), &before), 0);
  const std::string replacement = (folder_.path() / "other.idx").string();
  WriteLeakIndex(replacement, from_list_);
  std::filesystem::rename(replacement, index_path_);
  EXPECT_FALSE(loaded.ChangedInPlace());

  const DigestSet renamed = LoadLeakIndex(index_path_);
  ASSERT_EQ(::stat(index_path_.c_str(), &before), 0);
  {
    std::fstream in_place(index_path_, std::ios::in | std::ios::out | std::ios::binary);
    in_place.seekp(100);
    in_place.put('\x5a');
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, index_path_.c_str(), times, 0), 0);
  EXPECT_TRUE(renamed.ChangedInPlace());
  EXPECT_FALSE(loaded.ChangedInPlace());
}

TEST_F(LeakIndexTest, EmptyAndSingleDigestSetsRoundTrip) {
  const std::string empty_path = (folder_.path() / "empty.idx").string();
  // With no digests the file is the header alone, and unlike a cut file it must load, since its
  // count of 0 agrees with its length.
  WriteLeakIndex(empty_path, DigestSet::FromDigests({}));
  EXPECT_EQ(std::filesystem::file_size(empty_path), 64u);
  const DigestSet empty = LoadLeakIndex(empty_path);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_FALSE(empty.Contains(Md5Digest{}));

  Md5Digest only{};
  only[0] = 0x9a;
  only[15] = 0x01;
  const std::string single_path = (folder_.path() / "single.idx").string();
  WriteLeakIndex(single_path, DigestSet::FromDigests({only}));
  EXPECT_EQ(std::filesystem::file_size(single_path), 64u + 16);
  const DigestSet single = LoadLeakIndex(single_path);
  EXPECT_EQ(single.size(), 1u);
  EXPECT_TRUE(single.Contains(only));
  Md5Digest other = only;
  other[15] = 0x02;
  EXPECT_FALSE(single.Contains(other));
  EXPECT_FALSE(single.Contains(Md5Digest{}));
}

// Chosen digests that crowd together are found and missed from the mapped file as from
// memory.
TEST_F(LeakIndexTest, ClusteredDigestsRoundTrip) {
  std::mt19937_64 random(21);
  std::vector<Md5Digest> members;
  std::vector<Md5Digest> others;
  for (int i = 0; i < 6000; ++i) {
    Md5Digest digest{};
    for (std::uint8_t& byte : digest) byte = static_cast<std::uint8_t>(random());
    // The first eight or five bytes are made equal, all ee or all 00, which gives four kinds: i =
    // 0 has eight of ee, 1 five of 00, 2 five of ee, 3 eight of 00. Members and others are taken
    // from the same mix, so misses land inside the clusters too.
    std::fill_n(digest.begin(), i % 3 == 0 ? 8 : 5, static_cast<std::uint8_t>(i % 2 ? 0x00 : 0xee));
    (i < 4000 ? members : others).push_back(digest);
  }
  const std::string path = (folder_.path() / "clustered.idx").string();
  WriteLeakIndex(path, DigestSet::FromDigests(members));
  const DigestSet loaded = LoadLeakIndex(path);
  ASSERT_EQ(loaded.size(), members.size());
  for (const Md5Digest& digest : members) ASSERT_TRUE(loaded.Contains(digest));
  for (const Md5Digest& digest : others) ASSERT_FALSE(loaded.Contains(digest));
}

// Counts go into a column after the digests and come back from the mapped file.
TEST_F(LeakIndexTest, CountsRoundTripInTheirColumn) {
  std::mt19937_64 random(8);
  LeakEntries entries;
  for (int i = 0; i < 5000; ++i) {
    Md5Digest digest{};
    for (std::uint8_t& byte : digest) byte = static_cast<std::uint8_t>(random());
    // Counts run from 1 to 100000. They must not all be one, or the set would drop the column this
    // test is about.
    entries.Add(digest, static_cast<std::uint32_t>(1 + random() % 100000));
  }
  const DigestSet counted = DigestSet::FromEntries(std::move(entries));
  const std::string path = (folder_.path() / "counted.idx").string();
  WriteLeakIndex(path, counted);
  EXPECT_EQ(std::filesystem::file_size(path), 64 + counted.size() * 20);
  const DigestSet loaded = LoadLeakIndex(path);
  ASSERT_EQ(loaded.size(), counted.size());
  // With both ends given, std::equal compares the lengths as well, so a loaded set without counts
  // would fail here.
  EXPECT_TRUE(std::equal(loaded.counts().begin(), loaded.counts().end(), counted.counts().begin(),
                         counted.counts().end()));
  EXPECT_EQ(loaded.MemoryBytes(), counted.size() * 20);
  // The lowest prefix, one from the middle of the range and one that surely holds a digest.
  for (std::uint32_t prefix : {0u, 0x7ffffu, RangePrefixOf(counted.digests()[100])}) {
    EXPECT_EQ(loaded.RangeOf(prefix), counted.RangeOf(prefix));
  }
  // Cut inside the counts, or read as if it had none.
  const std::string bytes = ReadBytes(path);
  // Four bytes less removes just the last count and leaves the digests whole. In the second check
  // flags of 1 promise digests only, so the counts become bytes too many.
  EXPECT_NE(RefusalOf(bytes.substr(0, bytes.size() - 4)).find("truncated"), std::string::npos);
  EXPECT_NE(RefusalOf(WithSealedField(bytes, 24, std::uint64_t{1})).find("does not match"),
            std::string::npos);
  // A plain index has no column.
  EXPECT_TRUE(LoadLeakIndex(index_path_).counts().empty());
}

// Version 2 (digests only, before counts and ranges) is refused like version 1.
TEST_F(LeakIndexTest, RefusesVersionTwoAskingForARebuild) {
  const std::string complaint = RefusalOf(WithSealedField(ReadBytes(index_path_), 8, 2u));
  EXPECT_NE(complaint.find("version 2"), std::string::npos) << complaint;
  EXPECT_NE(complaint.find("build the index again"), std::string::npos) << complaint;
}

// An index in the layout with a bucket table is refused with a word on what to do.
TEST_F(LeakIndexTest, RefusesTheOlderLayoutAskingForARebuild) {
  const std::string complaint = RefusalOf(OlderLayoutIndex(from_list_, 4));
  EXPECT_NE(complaint.find("version 1"), std::string::npos) << complaint;
  EXPECT_NE(complaint.find("build the index again"), std::string::npos) << complaint;
  EXPECT_NE(complaint.find("broken.idx"), std::string::npos) << complaint;
}

// A file whose digests are out of order though the header says otherwise answers wrongly
// but reads nothing outside the mapping.
TEST_F(LeakIndexTest, DigestsOutOfOrderAreNoCrash) {
  std::string bytes = ReadBytes(index_path_);
  const std::size_t count = from_list_.size();
  char* digests = bytes.data() + 64;
  // Swapping digest i with digest count - 1 - i reverses the array in steps of 16 bytes; with an
  // odd count the middle one stays. The header is untouched and its checksum covers nothing beyond
  // itself, so the file still loads.
  for (std::size_t i = 0; i < count / 2; ++i) {
    std::swap_ranges(digests + 16 * i, digests + 16 * (i + 1), digests + 16 * (count - 1 - i));
  }
  const DigestSet loaded = LoadLeakIndex(folder_.WriteFile("reversed.idx", bytes));
  ASSERT_EQ(loaded.size(), count);
  std::size_t found = 0;
  for (const Md5Digest& digest : from_list_.digests()) found += loaded.Contains(digest) ? 1 : 0;
  // How many are found is left open; what counts is that the load and every lookup finish.
  EXPECT_LE(found, count);
}

TEST_F(LeakIndexTest, RefusesTruncatedOrCorruptFilesClearly) {
  const std::string good = ReadBytes(index_path_);
  // The 64-bit type is needed below, where WithSealedField replaces as many bytes as the value
  // has.
  const std::uint64_t count = from_list_.size();
  // Leaves the checksum as it was, so a changed count, flag or reserved byte is reported as a
  // checksum error. A wrong magic or version must be named as such although the checksum no longer
  // fits either, so the loader has to look at those two first.
  auto with_byte = [&](std::size_t offset, char value) {
    std::string bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  struct Case {
    std::string name;
    std::string bytes;
    std::string complaint;
  };
  // "Header only" is truncated because its count still promises the whole list. For the huge
  // count, (2^64 - 1) * 16 + 64 wraps to 48 in 64 bits, which would make the file look too long,
  // so "truncated" is expected only of a size check that does not wrap. Flags of 5 are the sorted
  // bit, 1, plus a bit of 4 that the loader must not accept.
  const Case cases[] = {
      {"empty file", "", "truncated"},
      {"half a header", good.substr(0, 30), "truncated"},
      {"header only", good.substr(0, 64), "truncated"},
      {"cut inside the digests", good.substr(0, good.size() - 5), "truncated"},
      {"one digest short", good.substr(0, good.size() - 16), "truncated"},
      {"trailing bytes", good + "x", "does not match"},
      {"a digest too many", good + std::string(16, '\0'), "does not match"},
      {"a text list", ReadBytes(list_path_), "magic"},
      {"wrong magic", with_byte(0, 'X'), "magic"},
      {"later version", with_byte(8, 4), "version 4"},
      {"version zero", with_byte(8, 0), "version 0"},
      {"count changed", with_byte(16, static_cast<char>(good[16] ^ 1)), "checksum"},
      {"flags changed", with_byte(24, static_cast<char>(good[24] ^ 1)), "checksum"},
      {"reserved word changed", with_byte(12, 1), "checksum"},
      {"reserved bytes changed", with_byte(40, 1), "checksum"},
      {"checksum changed", with_byte(60, static_cast<char>(good[60] ^ 1)), "checksum"},
      {"count too high", WithSealedField(good, 16, count + 1), "truncated"},
      {"count too low", WithSealedField(good, 16, count - 1), "does not match"},
      {"count huge", WithSealedField(good, 16, ~std::uint64_t{0}), "truncated"},
      {"not marked sorted", WithSealedField(good, 24, std::uint64_t{0}), "not marked as sorted"},
      {"unknown flag", WithSealedField(good, 24, std::uint64_t{5}), "unknown flags"},
  };
  for (const Case& c : cases) {
    const std::string complaint = RefusalOf(c.bytes);
    EXPECT_NE(complaint.find(c.complaint), std::string::npos) << c.name << ": " << complaint;
    EXPECT_NE(complaint.find("broken.idx"), std::string::npos) << c.name << ": " << complaint;
  }
}

TEST_F(LeakIndexTest, MissingIndexIsReportedWithItsName) {
  const std::string missing = (folder_.path() / "nothing.idx").string();
  try {
    LoadLeakIndex(missing);
    // Reached only if the load returned without throwing.
    FAIL() << "no error";
  } catch (const LeakIndexError& error) {
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
  }
}

TEST_F(LeakIndexTest, WritingReplacesAtomicallyAndLeavesNoTemporaryFiles) {
  // The fixture has already written the full list to this path, so a size of 1 afterwards shows
  // that the old content was replaced.
  WriteLeakIndex(index_path_, DigestSet::FromDigests({Md5Digest{}}));
  EXPECT_EQ(LoadLeakIndex(index_path_).size(), 1u);
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
  }
  // The parent folder does not exist, so no file can be created there, and the failure must reach
  // the caller as a LeakIndexError.
  const std::string unwritable = (folder_.path() / "no-such-folder" / "x.idx").string();
  EXPECT_THROW(WriteLeakIndex(unwritable, from_list_), LeakIndexError);
}

}  // namespace
}  // namespace checkpass::server
