// Where the query library is written out: the Templates folder from the build tree, the
// per-user module folder once installed.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "library_folder.h"
#include "temp_home.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

TEST(LibraryFolder, TheBuildTreeHoldsTheExecutableOrNot) {
  struct Case {
    std::u16string executable, tree;
    bool inside;
  };
  // The match goes by whole path components after ".." is resolved. "/work/build2" shares the
  // leading text but is another folder, and "/work/build/../stage" is really "/work/stage". A
  // closing slash on the tree changes nothing, the tree is not inside itself, and an empty tree
  // holds no executable.
  const Case cases[] = {
      {u"/work/build/app/checkpass", u"/work/build", true},
      {u"/work/build/checkpass", u"/work/build/", true},
      {u"/work/build2/app/checkpass", u"/work/build", false},
      {u"/usr/bin/checkpass", u"/work/build", false},
      {u"/work/build/../stage/usr/bin/checkpass", u"/work/build", false},
      {u"/work/build", u"/work/build", false},
      {u"/work/build/app/checkpass", u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunsFromBuildTree(c.executable, c.tree), c.inside)
        << PathOf(c.executable.c_str()) << " in " << PathOf(c.tree.c_str());
  }
}

TEST(LibraryFolder, BuildTreeUsesTemplatesInstalledThePrivateModuleFolder) {
  TempHome home;
  const fs::path& root = home.Root();
  const std::optional<std::u16string> built =
      QueryLibraryFolderFor(u"/work/build/app/checkpass", u"/work/build");
  // The optional is dereferenced below, so a missing value has to end the test here.
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(PathOf(built->c_str()), root / ".local/share/checkpass/Templates");

  const std::optional<std::u16string> installed =
      QueryLibraryFolderFor(u"/usr/bin/checkpass", u"/work/build");
  ASSERT_TRUE(installed.has_value());
  const fs::path module = root / ".local/share/checkpass/module";
  EXPECT_EQ(PathOf(installed->c_str()), module);
  struct stat info;
  // The stat succeeds only because the lookup itself created the folder; the test never makes it.
  ASSERT_EQ(::stat(module.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask drops the file type bits from st_mode. What remains must be 0700, access for the
  // owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(LibraryFolder, InstalledFollowsXdgDataHomeAndNeedsAHome) {
  TempHome home;
  // Declared after the home, so it is destroyed first.
  testsupport::ScopedEnvironment environment;
  const fs::path data = home.Root() / "data";
  environment.Set("XDG_DATA_HOME", data.string());
  std::optional<std::u16string> folder = QueryLibraryFolderFor(u"/usr/bin/checkpass", u"/b");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(PathOf(folder->c_str()), data / "checkpass/module");

  // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
  environment.Set("XDG_DATA_HOME", "relative/data");
  folder = QueryLibraryFolderFor(u"/usr/bin/checkpass", u"/b");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(PathOf(folder->c_str()), home.Root() / ".local/share/checkpass/module");

  // XDG_DATA_HOME still holds the relative path at this point, so it is ignored, and without HOME
  // there is no base folder left. Setting an absolute path before this step would test something
  // else.
  environment.Set("HOME", std::nullopt);
  EXPECT_FALSE(QueryLibraryFolderFor(u"/usr/bin/checkpass", u"/b").has_value());
  // A folder that cannot be made (a file stands in the way) gives none either.
  environment.Set("XDG_DATA_HOME", (home.Root() / "file").string());
  // The file has to exist before the lookup below; otherwise "file" could simply be created as a
  // folder and the call would succeed.
  WriteBytes(home.Root() / "file", "x");
  EXPECT_FALSE(QueryLibraryFolderFor(u"/usr/bin/checkpass", u"/b").has_value());
}

}  // namespace
