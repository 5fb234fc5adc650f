// SHGetSpecialFolderPathW for Templates and History under a temporary HOME.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <win32/windows.h>

#include "test_support.h"

namespace {

// A temporary HOME with every XDG variable removed.
class SpecialFolders : public ::testing::Test {
 protected:
  // HOME points into the temporary folder and the three XDG variables are removed, so the tests
  // start from the defaults below HOME. A value left over from the developer's own session would
  // move the folders and break the expected paths.
  void SetUp() override {
    environment_.Set("HOME", home_.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
      environment_.Set(name, std::nullopt);
  }

  // Turns the call's two results into one optional: the path as narrow text on success, nullopt on
  // failure. On failure it also checks that the buffer was emptied, so each failing case below
  // tests that too.
  std::optional<std::string> Folder(int csidl) {
    char16_t path[MAX_PATH];
    // Starts the buffer as non-empty text, so the check for an empty string after a failure can't
    // pass on a buffer the call never wrote to.
    path[0] = u'x';
    // The create argument is FALSE here, yet the first test still expects both folders to exist
    // afterwards.
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) {
      EXPECT_EQ(path[0], u'\0');
      return std::nullopt;
    }
    return Narrow(path);
  }

  // Returns the permission bits alone, or 0 if stat fails, so a missing folder can't compare equal
  // to 0700.
  static unsigned Mode(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return 0;
    // Masks off the file type: a private directory's 040700 becomes 0700.
    return info.st_mode & 0777;
  }

  // Members are destroyed in reverse order, so the environment is put back before the folder that
  // HOME named is removed.
  TempFolder home_;
  ScopedEnvironment environment_;
};

TEST_F(SpecialFolders, FreshAccountGetsPrivateFoldersThatExist) {
  std::optional<std::string> templates = Folder(CSIDL_TEMPLATES);
  std::optional<std::string> history = Folder(CSIDL_HISTORY);
  // Both optionals are dereferenced below, so the test has to stop here if either is empty.
  ASSERT_TRUE(templates && history);
  EXPECT_EQ(*templates, home_.path() + "/.local/share/checkpass/Templates");
  EXPECT_EQ(*history, home_.path() + "/.local/state/checkpass/History");
  for (const std::string& folder : {*templates, *history}) {
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_EQ(Mode(folder), 0700u) << folder;
  }
  // The answer stays the same on the next call (the state survives a restart).
  EXPECT_EQ(Folder(CSIDL_HISTORY), history);
  // The create flag is accepted.
  EXPECT_EQ(Folder(CSIDL_HISTORY | CSIDL_FLAG_CREATE), history);
}

TEST_F(SpecialFolders, CallersAppendFileNamesWithBackslashes) {
  std::optional<std::string> history = Folder(CSIDL_HISTORY);
  ASSERT_TRUE(history);
  // The folder comes back with forward slashes and only the last separator is a backslash, so
  // CreateFileW has to accept a mix of both.
  std::u16string file = Wide(*history) + u"\\ARGUID.GIF";
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);
  // Looks through the host file system: had the backslash been kept as an ordinary character, the
  // file would have a different name and not be found here.
  EXPECT_TRUE(std::filesystem::exists(*history + "/ARGUID.GIF"));
}

// The configured folder is used only if its line is active, gives an absolute or $HOME path other
// than the home folder itself, and names a folder that exists. Every other case falls back to the
// private folder.
TEST_F(SpecialFolders, XdgTemplatesFolderIsUsedWhenItExists) {
  std::filesystem::create_directories(home_.path() + "/.config");
  struct Case {
    const char* name;
    std::string line;
    bool make_folder;
    std::string expected;
  };
  // The cases share one HOME, so folders made by an earlier case remain. The missing-folder case
  // therefore uses a name that no case creates, while the relative and commented lines name a
  // folder that does exist and are turned down for their form alone.
  const std::vector<Case> cases = {
      {"home relative", "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"", true, home_.path() + "/Vorlagen"},
      {"absolute", "XDG_TEMPLATES_DIR=\"" + home_.path() + "/abs\"", true, home_.path() + "/abs"},
      {"missing folder", "XDG_TEMPLATES_DIR=\"$HOME/Gone\"", false,
       home_.path() + "/.local/share/checkpass/Templates"},
      {"switched off", "XDG_TEMPLATES_DIR=\"$HOME/\"", false,
       home_.path() + "/.local/share/checkpass/Templates"},
      {"relative is ignored", "XDG_TEMPLATES_DIR=\"Vorlagen\"", true,
       home_.path() + "/.local/share/checkpass/Templates"},
      {"comment", "# XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"", true,
       home_.path() + "/.local/share/checkpass/Templates"},
  };
  for (const Case& c : cases) {
    // Opening the stream truncates the previous case's file, and the temporary is destroyed at the
    // end of the statement, so the text is on disk before Folder reads it.
    std::ofstream(home_.path() + "/.config/user-dirs.dirs")
        << "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        << c.line << "\n";
    if (c.make_folder) {
      std::filesystem::create_directories(home_.path() + "/Vorlagen");
      std::filesystem::create_directories(home_.path() + "/abs");
    }
    EXPECT_EQ(Folder(CSIDL_TEMPLATES), c.expected) << c.name;
  }
}

TEST_F(SpecialFolders, XdgBaseVariablesMoveThePrivateFolders) {
  // A second root keeps these results distinct from the defaults below HOME.
  TempFolder elsewhere;
  environment_.Set("XDG_DATA_HOME", elsewhere.path() + "/data");
  environment_.Set("XDG_STATE_HOME", elsewhere.path() + "/state");
  EXPECT_EQ(Folder(CSIDL_TEMPLATES), elsewhere.path() + "/data/checkpass/Templates");
  EXPECT_EQ(Folder(CSIDL_HISTORY), elsewhere.path() + "/state/checkpass/History");
  // Not absolute: ignored.
  environment_.Set("XDG_STATE_HOME", "relative/state");
  EXPECT_EQ(Folder(CSIDL_HISTORY), home_.path() + "/.local/state/checkpass/History");
}

TEST_F(SpecialFolders, NoFolderWithoutHomeOrForOtherIds) {
  // HOME is still valid here, so only the id can be the reason for the failure.
  EXPECT_EQ(Folder(0x0005), std::nullopt);  // CSIDL_PERSONAL: not provided
  environment_.Set("HOME", std::nullopt);
  EXPECT_EQ(Folder(CSIDL_TEMPLATES), std::nullopt);
  EXPECT_EQ(Folder(CSIDL_HISTORY), std::nullopt);
  // An empty HOME counts as a missing one; it must not yield a path that starts at the root.
  environment_.Set("HOME", "");
  EXPECT_EQ(Folder(CSIDL_HISTORY), std::nullopt);
}

TEST_F(SpecialFolders, NoFolderWhenItCannotBeMadeOrDoesNotFit) {
  // A file where the state folder would go.
  std::filesystem::create_directories(home_.path() + "/.local");
  // With a regular file at this place no directory can be created below it, so the call has to
  // report failure.
  std::ofstream(home_.path() + "/.local/state") << "in the way";
  EXPECT_EQ(Folder(CSIDL_HISTORY), std::nullopt);

  // Longer than MAX_PATH.
  std::string deep = home_.path() + "/" + std::string(120, 'd') + "/" + std::string(120, 'e');
  // The two long names and their slashes take 242 characters and "/checkpass/Templates" adds 20,
  // which makes 262 before HOME is counted, over the 260 of MAX_PATH. Each name alone is short
  // enough to create, so only the length of the result can fail.
  std::filesystem::create_directories(deep);
  environment_.Set("XDG_DATA_HOME", deep);
  EXPECT_EQ(Folder(CSIDL_TEMPLATES), std::nullopt);
}

}  // namespace
