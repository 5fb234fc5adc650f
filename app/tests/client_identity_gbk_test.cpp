// The identity file when the ANSI set is GBK: its length rule counts characters, not bytes.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <win32/windows.h>

#include "client_identity.h"
#include "temp_home.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

TEST(ClientIdentityGbk, StoredTextIsCountedInCharacters) {
  ASSERT_EQ(GetACP(), 936u) << "run with LC_ALL=zh_CN.GBK";
  TempHome home;
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, folder, CSIDL_HISTORY, FALSE));
  const fs::path file = PathOf(folder) / "ARGUID.GIF";

  std::string eighteen;  // 18 characters, 36 bytes
  for (int i = 0; i < 18; ++i) eighteen += "\xC3\xDC";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << eighteen;
  EXPECT_EQ(GetClientIdentity(), std::u16string(18, u'密'));

  std::string ten;  // 10 characters, 20 bytes: too short
  for (int i = 0; i < 10; ++i) ten += "\xC3\xDC";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << ten;
  std::u16string identity = GetClientIdentity();
  EXPECT_EQ(identity.size(), 18u);
  EXPECT_NE(identity, std::u16string(10, u'密'));
  // A made identity is stored as its 18 ASCII bytes in this set too.
  EXPECT_EQ(ReadBytes(file), std::string(identity.begin(), identity.end()));
}

TEST(ClientIdentityGbk, FileTextIsWrittenAndReadInTheAnsiSet) {
  ASSERT_EQ(GetACP(), 936u) << "run with LC_ALL=zh_CN.GBK";
  TempHome home;
  const fs::path file = home.Root() / "text.txt";
  ASSERT_TRUE(WriteFileText(file.u16string(), u"密码 pass"));
  EXPECT_EQ(ReadBytes(file), "\xC3\xDC\xC2\xEB pass");  // not the UTF-8 form

  std::u16string text;
  ASSERT_TRUE(ReadFileText(file.u16string(), text));
  EXPECT_EQ(text, u"密码 pass");
}

}  // namespace
