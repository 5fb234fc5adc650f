#include <gtest/gtest.h>

#include "mapped_file.h"
#include "test_support.h"
#include "text_leak_list.h"

namespace checkpass::server {
namespace {

std::vector<std::string> DigestsOf(std::string_view list) {
  Md5Hasher hasher;
  std::vector<Md5Digest> digests;
  ParseTextLeakList(list, hasher, digests);
  std::vector<std::string> hex;
  for (const Md5Digest& digest : digests) hex.push_back(DigestToHex(digest));
  return hex;
}

TEST(TextLeakList, ReadsPasswordsDigestsAndSkipsCommentsAndEmptyLines) {
  using testing::Md5Hex;
  struct Case {
    std::string_view name;
    std::string_view list;
    std::vector<std::string> expected;
  };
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

TEST(TextLeakList, ReadsTheDefaultListWithItsComments) {
  Md5Hasher hasher;
  std::vector<Md5Digest> digests;
  ReadTextLeakList("/usr/share/john/password.lst", hasher, digests);
  ASSERT_GT(digests.size(), 3000u);
  EXPECT_EQ(DigestToHex(digests.front()), testing::Md5Hex("123456"));
  const Md5Digest comment = hasher.Hash("#!comment:");
  EXPECT_EQ(std::count(digests.begin(), digests.end(), comment), 0);
}

TEST(TextLeakList, UnreadableFileNamesTheFile) {
  testing::TemporaryFolder folder;
  const std::string missing = (folder.path() / "missing.lst").string();
  Md5Hasher hasher;
  std::vector<Md5Digest> digests;
  try {
    ReadTextLeakList(missing, hasher, digests);
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
  }
  EXPECT_THROW(ReadTextLeakList(folder.path().string(), hasher, digests), FileError);
}

}  // namespace
}  // namespace checkpass::server
