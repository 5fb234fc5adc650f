// The client identity file under a temporary home.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <win32/windows.h>

#include "client_identity.h"
#include "temp_home.h"
#include "test_files.h"
#include "tests/support/wide_text.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Narrow;

// The shape of a made identity: 8-4-4 lower-case hexadecimal digits, version digit 4.
bool IsMadeIdentity(const std::u16string& identity) {
  const std::string text = Narrow(identity);
  // The length is tested first, so indexes 8, 13 and 14 are in range. 8 + 1 + 4 + 1 + 4 gives the
  // 18 characters, as in "01234567-89ab-4cde", where index 14 is the version digit.
  if (text.size() != 18 || text[8] != '-' || text[13] != '-' || text[14] != '4') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13) continue;
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The temporary home is a member, so it exists before SetUp asks for the History folder. Google
// Test builds a new fixture object for each test, so no test relies on a file stored by another.
class ClientIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WCHAR folder[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, folder, CSIDL_HISTORY, FALSE));
    history_ = PathOf(folder);
    // rfind with start 0 can only match at the front, so this is a prefix test. It must pass
    // before a test body writes or removes ARGUID.GIF; a fatal failure here keeps the body from
    // running on a folder outside the temporary home.
    ASSERT_EQ(history_.string().rfind(home_.Root().string(), 0), 0u) << "outside the temp home";
    file_ = history_ / "ARGUID.GIF";
  }

  TempHome home_;
  fs::path history_;
  fs::path file_;
};

TEST_F(ClientIdentityTest, FirstRunMakesAndStoresAnEighteenCharacterIdentity) {
  // Were a file already here, its text could be returned and the test would not see an identity
  // being made.
  ASSERT_FALSE(fs::exists(file_));
  std::u16string identity = GetClientIdentity();
  EXPECT_TRUE(IsMadeIdentity(identity)) << Narrow(identity);
  // The comparison covers the whole file, so a line end, a byte order mark or a closing null would
  // fail it.
  EXPECT_EQ(ReadBytes(file_), Narrow(identity));
  EXPECT_EQ(fs::file_size(file_), 18u);

  // The next run reads it back unchanged.
  EXPECT_EQ(GetClientIdentity(), identity);
  EXPECT_EQ(ReadBytes(file_), Narrow(identity));
}

TEST_F(ClientIdentityTest, StoredTextOfEighteenOrMoreCharactersIsUsedWhole) {
  // 18 is the lowest length that is kept, and there is no upper limit at 18: the text with the
  // line end must come back as 20 characters, neither trimmed nor cut.
  const std::string kept[] = {
      "0123456789abcdef0123456789abcdef01234567",  // 40 characters
      "01234567-89ab-4cde\r\n",                    // 18 and a line end
      "not an identity at all",                    // any form will do
      "01234567-89ab-4cde",
  };
  for (const std::string& content : kept) {
    WriteBytes(file_, content);
    std::u16string identity = GetClientIdentity();
    EXPECT_EQ(Narrow(identity), content);
    EXPECT_EQ(ReadBytes(file_), content) << "the file must not be rewritten";
  }
}

TEST_F(ClientIdentityTest, ShorterStoredTextIsReplacedByANewIdentity) {
  // Each entry falls short in its own way: empty, one below the limit, enough bytes but too few
  // characters, and text cut by a null. The explicit length 27 is needed because a std::string
  // built from the bare literal would stop at the null; read as text, that entry counts as 5
  // characters.
  const std::string replaced[] = {
      "",
      "0123456789abcdefg",  // 17 characters
      std::string("\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81"
                  "\xE5\xAF\x86"),                      // 21 bytes, 7 characters
      std::string("abcde\0fghijklmnopqrstuvwxyz", 27),  // text ends at the sixth byte
      std::string(30, '\0'),
  };
  for (const std::string& content : replaced) {
    WriteBytes(file_, content);
    std::u16string identity = GetClientIdentity();
    EXPECT_TRUE(IsMadeIdentity(identity)) << Narrow(identity);
    EXPECT_EQ(ReadBytes(file_), Narrow(identity));
  }
}

TEST_F(ClientIdentityTest, AnUnwritableFileStillGivesAnIdentityEachRun) {
  fs::create_directories(file_);  // a folder in the way: the file can be neither read nor made
  std::u16string first = GetClientIdentity();
  std::u16string second = GetClientIdentity();
  EXPECT_TRUE(IsMadeIdentity(first));
  EXPECT_TRUE(IsMadeIdentity(second));
  // With nothing stored, the second call has to make its own identity. Equal results would mean
  // that the first was remembered within the process.
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(ClientIdentityTest, FreshIdentitiesDiffer) {
  std::u16string first = GetClientIdentity();
  // Removing the file is what forces a new identity; with it in place the second call would return
  // the first one again.
  fs::remove(file_);
  std::u16string second = GetClientIdentity();
  EXPECT_NE(first, second);
}

TEST_F(ClientIdentityTest, WriteFileTextReplacesTheWholeContent) {
  const std::u16string path = file_.u16string();
  // The old content is longer than the new, so a write that did not truncate would leave 95 of the
  // x bytes behind "short".
  WriteBytes(file_, std::string(100, 'x'));
  EXPECT_TRUE(WriteFileText(path, u"short"));
  EXPECT_EQ(ReadBytes(file_), "short");

  std::u16string text;
  EXPECT_TRUE(ReadFileText(path, text));
  EXPECT_EQ(text, u"short");
  EXPECT_TRUE(WriteFileText(path, u""));
  EXPECT_EQ(fs::file_size(file_), 0u);
  // An empty file is a successful read, unlike a missing one. The variable still holds "short"
  // here, so the read must also clear it.
  EXPECT_TRUE(ReadFileText(path, text));
  EXPECT_EQ(text, u"");
}

TEST_F(ClientIdentityTest, ReadFileTextFailsForAMissingFile) {
  // Filled beforehand to show that a failed read empties the output instead of leaving the old
  // text in it.
  std::u16string text = u"left over";
  EXPECT_FALSE(ReadFileText((history_ / "missing.txt").u16string(), text));
  EXPECT_EQ(text, u"");
  EXPECT_FALSE(WriteFileText((history_ / "no-such-folder" / "x").u16string(), u"abc"));
}

TEST(ClientIdentityWithoutHistory, AnIdentityIsMadeWhenNoHistoryFolderCanBeHad) {
  TempHome home;
  // A file where the state folder should be: the History folder cannot be made.
  WriteBytes(home.Root() / "blocker", "x");
  // A regular file cannot have folders below it, so nothing under this path can be created.
  setenv("XDG_STATE_HOME", (home.Root() / "blocker" / "state").c_str(), 1);
  std::u16string identity = GetClientIdentity();
  EXPECT_TRUE(IsMadeIdentity(identity)) << Narrow(identity);
  // An empty folder name joined with the file name would give this path in the root folder.
  EXPECT_FALSE(fs::exists("/ARGUID.GIF"));
}

}  // namespace
