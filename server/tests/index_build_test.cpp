// Building indexes of each kind from each source form: the index answers what the source
// lines say, whatever the form, the order of the input or the memory given to the sort;
// bad lines are skipped and counted, and a source of another kind is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "child_process.h"
#include "store/hash_sources.h"
#include "store/hash_table.h"
#include "store/leak_index.h"
#include "store/leak_sources.h"
#include "store/password_hashes.h"
#include "store/range_answer.h"
#include "test_support.h"
#include "tools/index_build.h"

namespace checkpass::server {
namespace {

namespace fs = std::filesystem;
using testing::RunProgram;
using testing::RunServer;

// The caller gives the length because an AnyDigest has room for the longest kind, while a shorter
// kind uses only its first bytes.
std::string Hex(const AnyDigest& digest, std::size_t bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = 0; i < bytes; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0xF]);
  }
  return hex;
}

// Every hash of the set's kind with its count, read range by range.
std::map<std::string, std::uint32_t> Contents(const LeakSet& leaks, DigestKind kind) {
  // CollectRange replaces what entries holds, so one vector serves all prefixes. Going through a
  // map keyed by the hexadecimal text lets whole indexes be compared with ==.
  std::map<std::string, std::uint32_t> all;
  std::vector<RangeEntry> entries;
  for (std::uint32_t prefix = 0; prefix < kTablePrefixes; ++prefix) {
    leaks.CollectRange(kind, prefix, entries);
    for (const RangeEntry& entry : entries) all[Hex(entry.digest, DigestBytes(kind))] = entry.count;
  }
  return all;
}

// Loads into a new LeakSet, so that only the hashes of this one index are returned. A missing kind
// is recorded as a failure, but the function still goes on to return a map.
std::map<std::string, std::uint32_t> IndexContents(const std::string& path, DigestKind kind) {
  LeakSet leaks;
  AddLeakIndex(path, leaks);
  EXPECT_TRUE(leaks.Holds(kind));
  return Contents(leaks, kind);
}

// Gives each test a temporary folder; Path names a file in it, and home_ is the same folder as
// text for the programs a test starts. folder_ must stay declared before home_, which is
// initialised from it.
class IndexBuildTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

  // Random hashes of the kind with counts from 1 to 600 (some past a byte), as lines.
  std::map<std::string, std::uint32_t> RandomHashes(DigestKind kind, std::size_t count) {
    std::mt19937_64 random(42);
    std::map<std::string, std::uint32_t> hashes;
    // Counts the entries of the map and not the draws, so a hash drawn twice only costs another
    // round. With the fixed seed, the same kind and count give the same map on each call.
    while (hashes.size() < count) {
      AnyDigest digest{};
      for (auto& byte : digest) byte = static_cast<std::uint8_t>(random());
      hashes[Hex(digest, DigestBytes(kind))] = static_cast<std::uint32_t>(1 + random() % 600);
    }
    return hashes;
  }

  testing::TemporaryFolder folder_;
  std::string home_ = folder_.path().string();
};

// Builds three indexes from the same 3000 hashes, given as a list file, as a folder of range files
// and through standard input. Each must read back as the map the sources were written from, for
// every kind.
TEST_F(IndexBuildTest, EverySourceFormGivesTheSameIndex) {
  for (const DigestKind kind : kAllDigestKinds) {
    const auto hashes = RandomHashes(kind, 3000);
    const std::string name(DigestKindName(kind));
    // A combined list: sorted, mixed case, CR LF, some lines without a count.
    std::string list;
    // Flipped on each line, so the first, third and fifth hashes are written in lower case and
    // those between in upper case.
    bool lower = false;
    for (const auto& [hash, count] : hashes) {
      std::string text = hash;
      if ((lower = !lower)) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      // A line without a count stands for one, so a hash with count 1 is written bare and one with
      // 300 as the hash, a colon and 300; the index must not show the difference.
      list += count == 1 ? text + "\r\n" : text + ":" + std::to_string(count) + "\r\n";
    }
    const std::string list_path = folder_.WriteFile(name + ".txt", list);
    // The folder of ranges, as a downloader writes it, with a state file beside.
    const fs::path ranges = folder_.path() / (name + "-ranges");
    fs::create_directory(ranges);
    std::ofstream(ranges / ".etags") << "state\n";
    // The first five digits name the file and the rest go on the line. Append mode keeps hashes
    // that share a prefix together in one file, and each temporary stream closes its file before
    // the next hash is written.
    for (const auto& [hash, count] : hashes) {
      std::ofstream(ranges / (hash.substr(0, 5) + ".txt"), std::ios::app)
          << hash.substr(5) << ":" << count << "\r\n";
    }
    const std::string from_list = Path(name + "-list.idx");
    const std::string from_folder = Path(name + "-folder.idx");
    const std::string from_stdin = Path(name + "-stdin.idx");
    BuildLeakIndex(from_list, {list_path}, kind, {});
    BuildLeakIndex(from_folder, {ranges.string()}, kind, {});
    // This form goes through the program itself, with - for standard input, while the other two
    // call BuildLeakIndex directly. The single quotes keep the shell from splitting the paths.
    std::string pipeline = "cat '" + list_path + "' | '";
    pipeline += testing::ServerProgramPath();
    pipeline += "' index '";
    pipeline += from_stdin;
    pipeline += "' --mode ";
    pipeline += name;
    pipeline += " -";
    const auto piped = RunProgram("/bin/sh", {"-c", pipeline}, home_);
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    // Mixed case, CR LF ends and lines without a count are regular input, so none of them may
    // cause a warning.
    EXPECT_EQ(piped.err, "");

    std::map<std::string, std::uint32_t> expected(hashes.begin(), hashes.end());
    EXPECT_EQ(IndexContents(from_list, kind), expected) << name;
    EXPECT_EQ(IndexContents(from_folder, kind), expected) << name;
    EXPECT_EQ(IndexContents(from_stdin, kind), expected) << name;
    // On disk: the records (15 or 19 bytes), 8 more for each count past 254, the directory.
    std::size_t large = 0;
    for (const auto& entry : hashes) large += entry.second >= 255;
    const std::size_t record = DigestBytes(kind) - 1;
    // For a kind of 16 bytes, the 3000 records may take 45000 bytes after a header of 64. The
    // bound is only an upper one, and it would be broken by an index that stored whole digests
    // with wide counts.
    EXPECT_LE(fs::file_size(from_list),
              64 + hashes.size() * record + 3 + 8 * large + 4 * (std::size_t{kTablePrefixes} + 1));
  }
}

TEST_F(IndexBuildTest, PasswordListsGiveEachKindsHash) {
  // NTLM is computed over the UTF-16 form of a password. The third line holds the byte 0xff, which
  // cannot occur in UTF-8, so there is no such form to hash.
  const std::string list = folder_.WriteFile("pw.lst", "123456\npässwörd\n\xff\xfe-not-utf8x\n");
  const std::string ntlm = Path("ntlm.idx");
  const auto built = RunServer({"index", ntlm, "--mode", "ntlm", list}, home_);
  ASSERT_EQ(built.exit_code, 0) << built.err;
  // The line that is not UTF-8 has no NTLM hash: skipped, and said once.
  EXPECT_NE(built.err.find("skipped 1 passwords that are not UTF-8"), std::string::npos)
      << built.err;
  const auto contents = IndexContents(ntlm, DigestKind::kNtlm);
  EXPECT_EQ(contents.size(), 2u);
  EXPECT_EQ(contents.count("32ED87BDB5FDC5E9CBA88547376818D4"), 1u);
  PasswordHasher hasher;
  for (const DigestKind kind : kAllDigestKinds) {
    const std::string path = Path(std::string(DigestKindName(kind)) + ".idx");
    BuildLeakIndex(path, {list}, kind, {});
    const auto got = IndexContents(path, kind);
    EXPECT_EQ(got.count(Hex(*hasher.Hash(kind, "pässwörd"), DigestBytes(kind))), 1u);
    EXPECT_EQ(got.count(Hex(*hasher.Hash(kind, "123456"), DigestBytes(kind))), 1u);
  }
}

TEST_F(IndexBuildTest, UnsortedInputSortedInRunsGivesTheSameIndexAsInMemory) {
  const auto hashes = RandomHashes(DigestKind::kSha1, 60000);
  // Unsorted, and every hash twice: the counts add up across runs.
  std::vector<std::string> lines;
  for (const auto& [hash, count] : hashes) {
    lines.push_back(hash + ":" + std::to_string(count));
    lines.push_back(hash + ":1");
  }
  std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const std::string list = folder_.WriteFile("unsorted.txt", text);
  const std::string small = Path("small.idx");
  SortOptions tight;
  // The list has 120000 lines, and at 20 bytes for each SHA-1 digest they need at least 2.4
  // million bytes. That is more than this limit, so the sort cannot hold everything at once.
  tight.memory_bytes = 1 << 20;  // a few thousand hashes a run
  tight.threads = 2;
  const IndexBuildSummary summary = BuildLeakIndex(small, {list}, DigestKind::kSha1, tight);
  // Makes sure that the small limit took effect; otherwise the test could pass without any merging
  // of runs.
  EXPECT_GT(summary.runs, 3u);
  EXPECT_EQ(summary.hashes, hashes.size());
  std::map<std::string, std::uint32_t> expected;
  // Every hash stands in the list once with its own count and once with 1, so a count of 600 must
  // come out as 601.
  for (const auto& [hash, count] : hashes) expected[hash] = count + 1;
  EXPECT_EQ(IndexContents(small, DigestKind::kSha1), expected);
  // No run is left beside the index.
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    // Counts the index and any file whose name begins with its name, so a run left behind under
    // such a name would raise the total above 1.
    files += entry.path().filename().string().starts_with("small.idx");
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(IndexBuildTest, AWriteThatFailsLeavesNeitherIndexNorRuns) {
  // A file-size limit stands in for a full disk: the write fails, the build says so.
  std::string text;
  // 7919 has no factor in common with 400000, so i * 7919 % 400000 takes each value below 400000
  // once: 0, 7919, 15838 and so on. The passwords are therefore all distinct, and duplicates
  // cannot shrink the output below the limit.
  for (std::uint64_t i = 0; i < 400000; ++i) {
    text += "password-" + std::to_string(i * 7919 % 400000) + "\n";
  }
  const std::string list = folder_.WriteFile("many.lst", text);
  // prlimit caps every file the program writes at 1000000 bytes. The 400000 hashes need about 6
  // million bytes even at 15 bytes each, so the build cannot finish.
  const auto result = RunProgram("prlimit",
                                 {"--fsize=1000000", testing::ServerProgramPath(), "index",
                                  Path("full.idx"), "--memory", "64M", list},
                                 home_);
  // Writing past this limit raises SIGXFSZ, which by default ends the process. Only when the
  // signal is ignored or handled does the write fail with the error "File too large", and only
  // then can the program clean up and exit with 2.
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("full.idx")) << entry.path();
  }
}

// Whatever the order the hashes come in and however little memory the sort has, the table
// holds each once with its counts added up; hashes in order need no run.
TEST(HashSorter, AnyOrderAndAnyMemoryGiveTheSameTable) {
  std::mt19937_64 random(3);
  std::vector<AnyDigest> digests(40000);
  for (AnyDigest& digest : digests) {
    // The 16 bytes of the kind are filled below and the rest stay zero, because whole AnyDigest
    // values are compared with what the table gives back.
    digest = {};
    for (std::size_t i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(random());
  }
  std::sort(digests.begin(), digests.end());
  std::vector<AnyDigest> half_sorted = digests;
  // Leaves the first 25000 in order, so the sorter meets a long sorted stretch before the first
  // hash that is out of place.
  std::shuffle(half_sorted.begin() + 25000, half_sorted.end(), random);
  std::vector<AnyDigest> shuffled = digests;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  const std::vector<AnyDigest> reversed(digests.rbegin(), digests.rend());
  const struct {
    const char* name;
    const std::vector<AnyDigest>& order;
    bool in_order;
  } orders[] = {{"sorted", digests, true},
                {"sorted, then shuffled", half_sorted, false},
                {"shuffled", shuffled, false},
                {"reversed", reversed, false}};
  for (const auto& order : orders) {
    // The first limit is far above what the input needs. The second is far below it: 80001 hashes
    // of 16 bytes come to about 1.28 million bytes.
    for (const std::uint64_t memory : {std::uint64_t{1} << 40, std::uint64_t{200000}}) {
      MemoryTableStorage storage;
      HashSorter sorter(DigestKind::kNtlm, storage, {memory, 2});
      // Every hash twice, the second time with count 2 (and the first once more with 0).
      sorter.Add(order.order.front(), 0);
      for (const AnyDigest& digest : order.order) {
        sorter.Add(digest, 1);
        sorter.Add(digest, 2);
      }
      // The output that Finish returns is gone at the end of this statement, so the table must not
      // depend on that object for the bytes it reads afterwards.
      const HashTable table = sorter.Finish()->Open();
      // Input in order must finish without a run even with 200000 bytes, and each of the other
      // orders must use at least one even with the large limit.
      EXPECT_EQ(sorter.runs() == 0, order.in_order) << order.name << " " << memory;
      ASSERT_EQ(table.size(), digests.size()) << order.name;
      for (const AnyDigest& digest : digests) {
        ASSERT_TRUE(table.Contains(digest)) << order.name;
        const std::uint32_t prefix = PrefixOf(digest);
        // Contains tells only whether a hash is there. CountAt wants a position, so the hash is
        // looked for within the range of its prefix.
        const auto [first, last] = table.RangeOf(prefix);
        bool found = false;
        for (std::uint32_t i = first; i < last; ++i) {
          if (table.DigestAt(prefix, i) == digest) {
            found = true;
            ASSERT_EQ(table.CountAt(i), 3u) << order.name;
          }
        }
        ASSERT_TRUE(found) << order.name;
      }
    }
  }
}

// 4294967290 and 99 add up to more than 4294967295, the largest 32-bit value, so the count must
// stop there; wrapping round would give 93. The second hash is listed only with 0 and must not be
// in the index at all.
TEST_F(IndexBuildTest, CountsSaturateAndCountZeroListsNothing) {
  const std::string a(32, 'A');
  const std::string b(32, 'B');
  const std::string list =
      folder_.WriteFile("counts.txt", a + ":4294967290\n" + a + ":99\n" + b + ":0\n");
  BuildLeakIndex(Path("c.idx"), {list}, DigestKind::kMd5, {});
  const std::map<std::string, std::uint32_t> expected{{a, 4294967295u}};
  EXPECT_EQ(IndexContents(Path("c.idx"), DigestKind::kMd5), expected);
}

TEST_F(IndexBuildTest, BadLinesAreSkippedAndCountedInOneWarning) {
  const std::string good(40, 'C');
  // Four of the five lines are no SHA-1 entry: 39 digits, a letter that is no hexadecimal digit, a
  // count that is no number, and 32 digits. The last has the length of another kind but is only
  // skipped here, among SHA-1 lines, while a source made up of such a line is refused in the next
  // test.
  const std::string list = folder_.WriteFile(
      "bad.txt", good + ":3\n" + std::string(39, 'D') + "\n" + std::string(40, 'G') + "\n" +
                     std::string(40, 'E') + ":many\n" + std::string(32, 'F') + "\n");
  const auto built = RunServer({"index", Path("bad.idx"), "--mode", "sha1", list}, home_);
  ASSERT_EQ(built.exit_code, 0) << built.err;
  // A single newline on standard error shows that the four lines share one warning.
  EXPECT_EQ(std::count(built.err.begin(), built.err.end(), '\n'), 1) << built.err;
  EXPECT_NE(built.err.find("skipped 4 lines"), std::string::npos) << built.err;
  EXPECT_EQ(IndexContents(Path("bad.idx"), DigestKind::kSha1),
            (std::map<std::string, std::uint32_t>{{good, 3}}));
}

// Every refusal must exit with 2, name the right option and leave no index. A hash of 32 digits
// may be MD5 or NTLM, so the message names both; in the folder, five digits of file name and 35 on
// the line make the 40 of SHA-1.
TEST_F(IndexBuildTest, ASourceOfAnotherKindIsRefusedNamingTheOption) {
  const std::string sha1 = folder_.WriteFile("sha1.txt", std::string(40, 'A') + ":2\n");
  const std::string ntlm = folder_.WriteFile("ntlm.txt", std::string(32, 'A') + ":2\n");
  const fs::path ranges = folder_.path() / "ranges";
  fs::create_directory(ranges);
  std::ofstream(ranges / "AAAAA.txt") << std::string(35, 'A') << ":2\r\n";
  const struct {
    std::vector<std::string> arguments;
    const char* option;
  } cases[] = {
      {{"--mode", "ntlm", sha1}, "--mode sha1"},
      {{sha1}, "--mode sha1"},
      {{"--mode", "sha1", ntlm}, "--mode md5 or --mode ntlm"},
      {{"--mode", "ntlm", ranges.string()}, "--mode sha1"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"index", Path("refused.idx")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = RunServer(arguments, home_);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find(c.option), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(Path("refused.idx")));
  }
}

TEST_F(IndexBuildTest, ServedTextListsOfSha1HashesAreReadAsSha1NotPasswords) {
  const std::string sha1 = std::string("7C4A8D09CA3762AF61E59520943DC26494F8941B");
  const std::string list = folder_.WriteFile("corpus.txt", sha1 + ":37359\n");
  // Only the kind of the listed hash can be held, since MD5 or NTLM cannot be worked out from a
  // SHA-1 hash. As the one kind present, SHA-1 also becomes the default.
  const LeakSet leaks = LoadLeakSources({list}, {});
  EXPECT_FALSE(leaks.Holds(DigestKind::kMd5));
  EXPECT_FALSE(leaks.Holds(DigestKind::kNtlm));
  EXPECT_EQ(leaks.default_kind(), DigestKind::kSha1);
  EXPECT_EQ(Contents(leaks, DigestKind::kSha1),
            (std::map<std::string, std::uint32_t>{{sha1, 37359}}));
}

// A table whose directory, large counts or records were damaged (its header intact) is
// refused, or read only inside its bytes: the image lies in a heap block of exactly its
// size, where the sanitizer build catches any read past it.
TEST(HashTable, DamagedTablesAreRefusedOrReadWithinTheirBytes) {
  MemoryTableStorage storage;
  HashSorter sorter(DigestKind::kSha1, storage);
  std::mt19937_64 random(11);
  for (int i = 0; i < 3000; ++i) {
    AnyDigest digest{};
    for (auto& byte : digest) byte = static_cast<std::uint8_t>(random());
    sorter.Add(digest, static_cast<std::uint32_t>(1 + random() % 600));
  }
  const std::unique_ptr<TableOutput> output = sorter.Finish();
  const HashTable good = output->Open();
  ASSERT_EQ(good.size(), 3000u);
  auto& bytes = static_cast<MemorySink&>(output->sink()).bytes();
  for (int round = 0; round < 300; ++round) {
    // Each round starts from a new copy of the intact image, so damage does not pile up over the
    // rounds.
    auto damaged = std::make_shared<std::vector<std::byte>>(bytes);
    for (int k = 0; k < 4; ++k) {
      // Past the header: records, large counts or the directory.
      const std::size_t at = 64 + random() % (damaged->size() - 64 - 4);
      // About one value in three is any 32-bit number. The others are below 4000, close to the
      // 3000 real positions, which gives damage a chance to pass for valid data and reach the
      // reads below.
      const auto value = static_cast<std::uint32_t>(random() % 3 == 0 ? random() : random() % 4000);
      std::memcpy(damaged->data() + at - at % 4, &value, 4);
    }
    damaged->shrink_to_fit();
    HashTable table;
    try {
      table = HashTable::FromImage(damaged, damaged->data(), damaged->size());
    } catch (const TableFormatError&) {
      // A refusal is a valid outcome; only a table that was accepted has to stand up to the reads
      // below.
      continue;
    }
    for (std::uint32_t prefix = 0; prefix < kTablePrefixes; prefix += 97) {
      const auto [first, last] = table.RangeOf(prefix);
      for (std::uint32_t i = first; i < last; ++i) {
        // Damage may change which hashes and counts come back, so all that is asked of a count is
        // that it is not zero. The result of Contains is dropped, as the call is made for the
        // reads it does.
        EXPECT_GE(table.CountAt(i), 1u);
        table.Contains(table.DigestAt(prefix, i));
      }
    }
  }
}

TEST_F(IndexBuildTest, AVersion3IndexIsServedAsMd5) {
  // As checkpass-server 1.x wrote them: MD5 digests with a count column.
  const std::string list = folder_.WriteFile("old.lst", "dragon\n" + std::string(32, 'a') + ":7\n");
  // The list mixes a password, which is hashed on reading, with a ready MD5 hash and its count, so
  // the index holds two digests.
  WriteLeakIndex(Path("old.idx"), ReadTextLeakLists({list}));
  const LeakSet leaks = LoadLeakSources({}, {Path("old.idx")});
  EXPECT_TRUE(leaks.Holds(DigestKind::kMd5));
  EXPECT_FALSE(leaks.Holds(DigestKind::kSha1));
  EXPECT_EQ(leaks.default_kind(), DigestKind::kMd5);
  const auto contents = Contents(leaks, DigestKind::kMd5);
  EXPECT_EQ(contents.size(), 2u);
  // The list gives this hash in lower case, but Contents writes its keys in upper case.
  EXPECT_EQ(contents.at(std::string(32, 'A')), 7u);
}

TEST_F(IndexBuildTest, AnIndexOfAnUnknownVersionSaysWhatToDo) {
  BuildLeakIndex(Path("v4.idx"), {folder_.WriteFile("l.txt", "dragon\n")}, DigestKind::kMd5, {});
  std::string bytes = testing::ReadFileText(Path("v4.idx"));
  const std::uint32_t version = 9;
  // The version is the four-byte number at offset 8. Only that field changes, so the version is
  // the one thing the loader can object to.
  std::memcpy(bytes.data() + 8, &version, 4);
  const std::string future = folder_.WriteFile("v9.idx", bytes);
  LeakSet leaks;
  try {
    AddLeakIndex(future, leaks);
    ADD_FAILURE() << "loaded a version-9 index";
  } catch (const LeakIndexError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("version 9"), std::string::npos) << message;
    EXPECT_NE(message.find("build the index again"), std::string::npos) << message;
  }
  // A damaged directory is refused, never read past.
  bytes = testing::ReadFileText(Path("v4.idx"));
  // Changes the last four-byte number of the directory, so that it no longer fits the single hash
  // this index holds.
  bytes[bytes.size() - 4] = 7;
  try {
    AddLeakIndex(folder_.WriteFile("bad.idx", bytes), leaks);
    ADD_FAILURE() << "loaded a damaged index";
  } catch (const LeakIndexError&) {
  }
}

TEST(PasswordHashes, Utf8IsReadStrictly) {
  std::u16string out;
  // One character each of one, two, three and four bytes. The last is U+1F600, which does not fit
  // 16 bits and becomes the surrogate pair D83D DE00, so four characters give five units.
  EXPECT_TRUE(Utf8ToUtf16("a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", out));
  EXPECT_EQ(out, (std::u16string{u'a', u'\u00e4', u'\u20ac', 0xD83D, 0xDE00}));
  // In order: overlong forms of two and three bytes, the surrogate U+D800, U+110000 just past the
  // last code point, a sequence cut short, a continuation byte on its own, and a byte that UTF-8
  // never uses.
  for (const char* bad :
       {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc3", "\x80", "\xff"}) {
    EXPECT_FALSE(Utf8ToUtf16(bad, out)) << bad;
  }
}

}  // namespace
}  // namespace checkpass::server
