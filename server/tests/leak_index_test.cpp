#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "leak_index.h"
#include "leak_sources.h"
#include "test_support.h"

namespace checkpass::server {
namespace {

using testing::TemporaryFolder;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
  ASSERT_EQ(loaded.size(), from_list_.size());
  EXPECT_EQ(loaded.bucket_bits(), from_list_.bucket_bits());
  EXPECT_TRUE(
      std::equal(loaded.digests().begin(), loaded.digests().end(), from_list_.digests().begin()));
  std::mt19937_64 random(5);
  for (int i = 0; i < 2000; ++i) {
    Md5Digest probe{};
    for (std::uint8_t& byte : probe) byte = static_cast<std::uint8_t>(random());
    ASSERT_EQ(loaded.Contains(probe), from_list_.Contains(probe));
  }
  for (const Md5Digest& digest : from_list_.digests()) ASSERT_TRUE(loaded.Contains(digest));
  EXPECT_EQ(std::filesystem::file_size(index_path_),
            64 + from_list_.buckets().size_bytes() + from_list_.size() * 16);
}

TEST_F(LeakIndexTest, EmptySetRoundTrips) {
  const std::string path = (folder_.path() / "empty.idx").string();
  WriteLeakIndex(path, DigestSet::FromDigests({}));
  const DigestSet loaded = LoadLeakIndex(path);
  EXPECT_EQ(loaded.size(), 0u);
  EXPECT_FALSE(loaded.Contains(Md5Digest{}));
}

TEST_F(LeakIndexTest, RefusesTruncatedOrCorruptFilesClearly) {
  const std::string good = ReadBytes(index_path_);
  const std::size_t table_end = 64 + from_list_.buckets().size_bytes();
  auto with_byte = [&](std::size_t offset, char value) {
    std::string bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  auto with_table_entry = [&](std::size_t entry, std::uint64_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + 64 + entry * 8, &value, 8);
    return bytes;
  };
  struct Case {
    std::string name;
    std::string bytes;
    std::string complaint;
  };
  const Case cases[] = {
      {"empty file", "", "truncated"},
      {"half a header", good.substr(0, 30), "truncated"},
      {"header only", good.substr(0, 64), "truncated"},
      {"cut inside the digests", good.substr(0, good.size() - 5), "truncated"},
      {"cut inside the table", good.substr(0, table_end - 8), "truncated"},
      {"trailing bytes", good + "x", "does not match"},
      {"a text list", ReadBytes(list_path_), "magic"},
      {"wrong magic", with_byte(0, 'X'), "magic"},
      {"other version", with_byte(8, 2), "version"},
      {"count changed", with_byte(16, good[16] ^ 1), "checksum"},
      {"bucket bits changed", with_byte(12, good[12] ^ 1), "checksum"},
      {"table start moved", with_table_entry(0, 1), "bucket table"},
      {"table end moved", with_table_entry(from_list_.buckets().size() - 1, 7), "bucket table"},
      {"table out of order", with_table_entry(1, from_list_.size()), "bucket table"},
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
    FAIL() << "no error";
  } catch (const LeakIndexError& error) {
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
  }
}

TEST_F(LeakIndexTest, WritingReplacesAtomicallyAndLeavesNoTemporaryFiles) {
  WriteLeakIndex(index_path_, DigestSet::FromDigests({Md5Digest{}}));
  EXPECT_EQ(LoadLeakIndex(index_path_).size(), 1u);
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
  }
  const std::string unwritable = (folder_.path() / "no-such-folder" / "x.idx").string();
  EXPECT_THROW(WriteLeakIndex(unwritable, from_list_), LeakIndexError);
}

}  // namespace
}  // namespace checkpass::server
