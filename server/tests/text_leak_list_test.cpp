/*
 * Checks how a text leak list becomes digests and counts, first on lists held in memory and then
 * on files. The parsing tests run tables of small lists through ParseTextLeakList and compare the
 * resulting LeakEntries, where digests keep the order of the lines. The file tests go through
 * ReadTextLeakList, which has to report an unreadable path as a FileError. One of them reads the
 * password list under /usr/share/john, so it needs that file on the machine.
 */
#include <gtest/gtest.h>

#include "store/mapped_file.h"
#include "test_support.h"
#include "store/text_leak_list.h"

namespace checkpass::server {
namespace {

// Returns the digests in list order as lower-case hexadecimal and leaves the counts out.
std::vector<std::string> DigestsOf(std::string_view list) {
  Md5Hasher hasher;
  LeakEntries entries;
  ParseTextLeakList(list, hasher, entries);
  std::vector<std::string> hex;
  for (const Md5Digest& digest : entries.digests) hex.push_back(DigestToHex(digest));
  return hex;
}

TEST(TextLeakList, ReadsPasswordsDigestsAndSkipsCommentsAndEmptyLines) {
  using testing::Md5Hex;
  struct Case {
    std::string_view name;
    std::string_view list;
    std::vector<std::string> expected;
  };
  // Only exactly 32 hexadecimal digits make a digest line: 31 digits, or 32 and a trailing blank,
  // are hashed as passwords. An upper-case digest is expected in lower case because DigestToHex
  // prints it so.
  const Case cases[] = {
      {"passwords", "123456\npassword\n", {Md5Hex("123456"), Md5Hex("password")}},
      {"last line without a break", "abc\nxyz", {Md5Hex("abc"), Md5Hex("xyz")}},
      {"CR LF breaks are not part of the password",
       "abc\r\nxyz\r\n",
       {Md5Hex("abc"), Md5Hex("xyz")}},
      {"comments and empty lines skipped",
       "#!comment: a list\n#!comment:\n\npassword\n\r\n\n",
       {Md5Hex("password")}},
      {"a comment needs its exact prefix",
       "#!comment\n# not a comment\n",
       {Md5Hex("#!comment"), Md5Hex("# not a comment")}},
      {"digest lines are digests, either case",
       "5f4dcc3b5aa765d61d8327deb882cf99\nD41D8CD98F00B204E9800998ECF8427E\n",
       {"5f4dcc3b5aa765d61d8327deb882cf99", "d41d8cd98f00b204e9800998ecf8427e"}},
      {"a line near a digest is a password",
       "5f4dcc3b5aa765d61d8327deb882cf9\n5f4dcc3b5aa765d61d8327deb882cf99 \n",
       {Md5Hex("5f4dcc3b5aa765d61d8327deb882cf9"), Md5Hex("5f4dcc3b5aa765d61d8327deb882cf99 ")}},
      {"blanks and bytes stand as they are",
       " pass word \n\xe5\xaf\x86\x0a",
       {Md5Hex(" pass word "), Md5Hex("\xe5\xaf\x86")}},
      {"empty list", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DigestsOf(c.list), c.expected) << c.name;
}

// "DIGEST:COUNT" lines carry how often a digest was seen; anything near that form is a
// password like any other line.
TEST(TextLeakList, ReadsCountsAfterDigests) {
  using testing::Md5Hex;
  const std::string digest = "5f4dcc3b5aa765d61d8327deb882cf99";
  struct Case {
    std::string name;
    std::string line;
    std::string entry;    // the digest it lists, or "" for none
    std::uint32_t count;  // 0: the line gave no count
  };
  // The limits of the form: 20 digits are still a count, held at 4294967295, the largest 32-bit
  // value, while 21 digits turn the whole line into a password. A count of 0 drops the line
  // altogether, and 40 digits before the colon are no MD5 digest, so that line is hashed as text.
  const Case cases[] = {
      {"a count", digest + ":3", digest, 3},
      {"upper case with CR LF", "5F4DCC3B5AA765D61D8327DEB882CF99:12\r", digest, 12},
      {"count 1", digest + ":1", digest, 1},
      {"leading zeros", digest + ":007", digest, 7},
      {"a count past 32 bits is kept at the most", digest + ":99999999999999999999", digest,
       4294967295u},
      {"count 0 lists nothing", digest + ":0", "", 0},
      {"no count digits", digest + ":", Md5Hex(digest + ":"), 0},
      {"a sign", digest + ":+3", Md5Hex(digest + ":+3"), 0},
      {"a blank", digest + ": 3", Md5Hex(digest + ": 3"), 0},
      {"21 digits", digest + ":100000000000000000000", Md5Hex(digest + ":100000000000000000000"),
       0},
      {"a password with a colon", "user:secret", Md5Hex("user:secret"), 0},
      {"a SHA-1 line", std::string(40, 'a') + ":3", Md5Hex(std::string(40, 'a') + ":3"), 0},
  };
  for (const Case& c : cases) {
    Md5Hasher hasher;
    LeakEntries entries;
    // The plain line in front gives every case an entry without a count, which shows what happens
    // to earlier entries once a count appears.
    ParseTextLeakList("plain\n" + c.line + "\n", hasher, entries);
    // "plain" alone gives 1 entry and a listed line makes it 2. This must stop the test on
    // failure, because digests[1] is read below.
    ASSERT_EQ(entries.digests.size(), c.entry.empty() ? 1u : 2u) << c.name;
    if (c.entry.empty()) continue;
    EXPECT_EQ(DigestToHex(entries.digests[1]), c.entry) << c.name;
    if (c.count == 0) {
      // No counts are stored while no line gives one; after the first, there is one for each
      // digest.
      EXPECT_TRUE(entries.counts.empty()) << c.name;
    } else {
      // The line before it, without a count, counts 1.
      EXPECT_EQ(entries.counts, (std::vector<std::uint32_t>{1, c.count})) << c.name;
    }
  }
}

TEST(TextLeakList, ReadsTheDefaultListWithItsComments) {
  Md5Hasher hasher;
  LeakEntries entries;
  ReadTextLeakList("/usr/share/john/password.lst", hasher, entries);
  // Stops the test here if the list came out empty, since front() needs at least one digest.
  ASSERT_GT(entries.digests.size(), 3000u);
  EXPECT_EQ(DigestToHex(entries.digests.front()), testing::Md5Hex("123456"));
  // This digest would be present if a bare comment line had been hashed as a password.
  const Md5Digest comment = hasher.Hash("#!comment:");
  EXPECT_EQ(std::count(entries.digests.begin(), entries.digests.end(), comment), 0);
  EXPECT_TRUE(entries.counts.empty());
}

TEST(TextLeakList, UnreadableFileNamesTheFile) {
  testing::TemporaryFolder folder;
  const std::string missing = (folder.path() / "missing.lst").string();
  Md5Hasher hasher;
  LeakEntries entries;
  try {
    ReadTextLeakList(missing, hasher, entries);
    // Reached only when nothing was thrown. An exception of another type is not caught here and
    // fails the test too.
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
  }
  // Linux can open a folder for reading but not read it as a file, so this path must end in a
  // FileError as well.
  EXPECT_THROW(ReadTextLeakList(folder.path().string(), hasher, entries), FileError);
}

}  // namespace
}  // namespace checkpass::server
