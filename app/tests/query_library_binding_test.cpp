// Writing out, loading and unloading the query library carried as resource "DLL" 444. This
// program carries the good stand-in library as that resource; the other forms of the
// stand-in are loaded from their build paths.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <win32/windows.h>

#include "fake_cloudsdk.h"
#include "query_library_binding.h"
#include "temp_home.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Runs QueryLibraryBinding against a temporary home and checks what its calls leave behind: the
// file cloudsdk.dll in the templates folder, the module handle and the query object. Bind takes
// the whole path from resource to object, while SetLibraryPath followed by LoadQueryLibrary enters
// halfway, so that other files can take the place of the carried library. UnloadAndDelete is
// called after failed binds too, as it has to cope with a missing handle or file.
// WriteResourceToFile is also called directly, for its result and for the way it replaces a file.
// The temporary home must exist before the templates folder is asked for.
fs::path TemplatesFolder() {
  WCHAR folder[MAX_PATH] = {};
  // The empty path stands for a failed lookup: SetUp refuses to go on with it, and the test
  // without a templates folder expects it.
  if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_TEMPLATES, FALSE)) return fs::path();
  return PathOf(folder);
}

class QueryLibraryBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    templates_ = TemplatesFolder();
    ASSERT_FALSE(templates_.empty());
    // With position 0, rfind can match only at the start, so a result of 0 means that the
    // temporary root is a prefix of the folder. The fatal assertion keeps the test body from
    // running, and so from writing or deleting in the real home folder.
    ASSERT_EQ(templates_.string().rfind(home_.Root().string(), 0), 0u) << "outside the temp home";
    file_ = templates_ / "cloudsdk.dll";
  }

  // Constructed before SetUp runs, so the folder lookup there already sees the temporary
  // environment.
  TempHome home_;
  fs::path templates_;
  fs::path file_;
};

TEST_F(QueryLibraryBindingTest, BindWritesTheLibraryOutLoadsItAndGetsTheQueryObject) {
  QueryLibraryBinding binding;
  binding.Bind();
  ASSERT_TRUE(fs::exists(file_));
  EXPECT_EQ(ReadBytes(file_), ReadBytes(FAKE_CLOUDSDK_GOOD_PATH));
  EXPECT_NE(binding.LibraryHandle(), nullptr);
  ASSERT_NE(binding.QueryObject(), nullptr);
  EXPECT_EQ(binding.QueryObject()->QueryPassword(u"127.0.0.1:1", u"00", 0), kFakeVerdict);
  // A library without the details interface is asked for the query interface alone.
  EXPECT_EQ(binding.QueryDetailsObject(), nullptr);
  binding.UnloadAndDelete();
}

TEST_F(QueryLibraryBindingTest, TheClosePathUnloadsAndDeletesTheFile) {
  QueryLibraryBinding binding;
  binding.Bind();
  ASSERT_NE(binding.QueryObject(), nullptr);
  // Kept because the binding's own handle is null after the close; the old value is needed to ask
  // whether the module itself is gone.
  HMODULE handle = binding.LibraryHandle();
  binding.UnloadAndDelete();
  EXPECT_EQ(binding.LibraryHandle(), nullptr);
  EXPECT_EQ(binding.QueryObject(), nullptr);
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(GetProcAddress(handle, "CreateObject"), nullptr) << "the library is still loaded";
}

TEST_F(QueryLibraryBindingTest, ALeftoverFileIsOverwrittenByTheNextStart) {
  // A first start ended without the close path: its file stays and the process is gone.
  {
    QueryLibraryBinding first;
    first.Bind();
    ASSERT_NE(first.QueryObject(), nullptr);
    // Drops the module but leaves the file, which UnloadAndDelete would have removed as well.
    FreeLibrary(first.LibraryHandle());
  }
  ASSERT_TRUE(fs::exists(file_));
  QueryLibraryBinding second;
  second.Bind();
  EXPECT_NE(second.QueryObject(), nullptr);
  second.UnloadAndDelete();

  // A longer file of other bytes in the way is truncated and replaced.
  WriteBytes(file_, std::string(ReadBytes(FAKE_CLOUDSDK_GOOD_PATH).size() * 2, 'x'));
  QueryLibraryBinding third;
  third.Bind();
  EXPECT_EQ(ReadBytes(file_), ReadBytes(FAKE_CLOUDSDK_GOOD_PATH));
  EXPECT_NE(third.QueryObject(), nullptr);
  third.UnloadAndDelete();
}

TEST_F(QueryLibraryBindingTest, AnUnwritableFileLeavesNoObjectAndACloseThatStillWorks) {
  fs::create_directories(file_);  // a folder in the way: the library cannot be written
  QueryLibraryBinding binding;
  binding.Bind();
  EXPECT_EQ(binding.QueryObject(), nullptr);
  EXPECT_EQ(binding.LibraryHandle(), nullptr);
  binding.UnloadAndDelete();
  EXPECT_EQ(binding.LibraryHandle(), nullptr);
  EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(QueryLibraryBindingTest, LibrariesThatGiveNoObjectLeaveItNull) {
  struct Case {
    const char* what;
    std::string bytes;  // the file at the library path; empty: no file
    // Whether a handle is expected. A library that loads but yields no object still keeps its
    // handle, so the close has a module to free.
    bool loads;
  };
  const Case cases[] = {
      {"export leaving the pointer null", ReadBytes(FAKE_CLOUDSDK_LEAVES_NULL_PATH), true},
      {"no CreateObject export", ReadBytes(FAKE_CLOUDSDK_NO_EXPORT_PATH), true},
      {"not a library", "this is not a shared library", false},
      {"file vanished before loading", "", false},
  };
  for (const Case& c : cases) {
    fs::path path = templates_ / "variant.so";
    // The cases share one path. Removing it first keeps an earlier case's file from being loaded,
    // and for the case with empty bytes it is what makes the file missing.
    fs::remove(path);
    if (!c.bytes.empty()) WriteBytes(path, c.bytes);
    QueryLibraryBinding binding;
    binding.SetLibraryPath(path.u16string());
    binding.LoadQueryLibrary();
    EXPECT_EQ(binding.QueryObject(), nullptr) << c.what;
    EXPECT_EQ(binding.LibraryHandle() != nullptr, c.loads) << c.what;
    binding.UnloadAndDelete();
    EXPECT_FALSE(fs::exists(path)) << c.what;
  }
}

// Whoever may put files into the folder could have the program load their own library:
// a folder that is a link, another user's, or writable by others is refused, and said so.
TEST_F(QueryLibraryBindingTest, AFolderOthersCanWriteToOrALinkIsRefusedAndSaidSo) {
  const fs::path elsewhere = home_.Root() / "elsewhere";
  fs::create_directories(elsewhere);
  struct Case {
    const char* what;
    void (*arrange)(const fs::path& templates, const fs::path& elsewhere);
    const char* said;
  };
  const Case cases[] = {
      {"writable by all",
       [](const fs::path& templates, const fs::path&) { ::chmod(templates.c_str(), 0777); },
       "other users may write"},
      {"writable by the group",
       [](const fs::path& templates, const fs::path&) { ::chmod(templates.c_str(), 0775); },
       "other users may write"},
      {"a link to a folder",
       [](const fs::path& templates, const fs::path& target) {
         fs::remove_all(templates);
         fs::create_directory_symlink(target, templates);
       },
       "symbolic link"},
  };
  for (const Case& c : cases) {
    fs::remove_all(templates_);
    fs::create_directories(templates_);
    c.arrange(templates_, elsewhere);
    testing::internal::CaptureStderr();
    QueryLibraryBinding binding;
    binding.Bind();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(binding.QueryObject(), nullptr) << c.what;
    EXPECT_FALSE(fs::exists(file_)) << c.what;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
    binding.UnloadAndDelete();
  }
  fs::remove(templates_);
  fs::create_directories(templates_);
  ::chmod(templates_.c_str(), 0755);
  QueryLibraryBinding binding;
  binding.Bind();
  EXPECT_NE(binding.QueryObject(), nullptr) << "a private folder is taken";
  binding.UnloadAndDelete();
}

TEST_F(QueryLibraryBindingTest, AFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the folder to another user";
  fs::create_directories(templates_);
  ASSERT_EQ(::chown(templates_.c_str(), 65534, 65534), 0);
  testing::internal::CaptureStderr();
  QueryLibraryBinding binding;
  binding.Bind();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(binding.QueryObject(), nullptr);
  EXPECT_NE(said.find("another user"), std::string::npos) << said;
  ASSERT_EQ(::chown(templates_.c_str(), ::getuid(), ::getgid()), 0);
}

// A link planted where the new file is made is neither followed nor written through: its
// target keeps its bytes and the library loaded is the one carried.
TEST_F(QueryLibraryBindingTest, ALinkPlantedForTheNewFileIsNotFollowed) {
  fs::create_directories(templates_);
  const fs::path victim = home_.Root() / "victim";
  WriteBytes(victim, "the victim's own file");
  const fs::path beside = templates_ / ("cloudsdk.dll." + std::to_string(::getpid()) + ".new");
  fs::create_symlink(victim, beside);
  QueryLibraryBinding binding;
  binding.Bind();
  ASSERT_NE(binding.QueryObject(), nullptr);
  EXPECT_EQ(ReadBytes(victim), "the victim's own file");
  EXPECT_EQ(ReadBytes(file_), ReadBytes(FAKE_CLOUDSDK_GOOD_PATH));
  EXPECT_FALSE(fs::is_symlink(file_));
  binding.UnloadAndDelete();
}

// What runs is the file the program wrote and checked, whatever is put at its name later:
// a thread's hold on the library gets the loaded one, not the file now under the name.
TEST_F(QueryLibraryBindingTest, TheLoadedLibraryIsTheFileWrittenNotTheNameLaterOn) {
  QueryLibraryBinding binding;
  binding.Bind();
  ASSERT_NE(binding.QueryObject(), nullptr);
  const fs::path swapped = templates_ / "swapped";
  WriteBytes(swapped, ReadBytes(FAKE_CLOUDSDK_LEAVES_NULL_PATH));
  fs::rename(swapped, file_);
  HMODULE held = binding.HoldLibrary();
  EXPECT_EQ(held, binding.LibraryHandle());
  if (held) FreeLibrary(held);
  EXPECT_EQ(binding.QueryObject()->QueryPassword(u"127.0.0.1:1", u"00", 0), kFakeVerdict);
  binding.UnloadAndDelete();
}

TEST(WriteResourceToFile, WritesTheWholeResourceOrReportsFailure) {
  TempHome home;
  HRSRC library = FindResourceW(nullptr, MAKEINTRESOURCEW(444), u"dll");
  ASSERT_NE(library, nullptr) << "resource types compare without case";
  fs::path path = home.Root() / "out.bin";
  EXPECT_TRUE(WriteResourceToFile(nullptr, library, path.u16string()));
  EXPECT_EQ(ReadBytes(path), ReadBytes(FAKE_CLOUDSDK_GOOD_PATH));

  // Two ways to fail: here the parent folder "no" does not exist, and below a folder already holds
  // the target name.
  EXPECT_FALSE(WriteResourceToFile(nullptr, library, (home.Root() / "no" / "x").u16string()));
  fs::create_directories(home.Root() / "folder");
  EXPECT_FALSE(WriteResourceToFile(nullptr, library, (home.Root() / "folder").u16string()));
  for (const auto& entry : fs::directory_iterator(home.Root()))
    EXPECT_EQ(entry.path().string().find(".new"), std::string::npos) << entry.path();

  // This resource is found, yet writing it must report failure: success depends on more than the
  // lookup.
  HRSRC empty = FindResourceW(nullptr, MAKEINTRESOURCEW(445), u"DLL");
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(WriteResourceToFile(nullptr, empty, (home.Root() / "empty.bin").u16string()));
}

// Another copy of the program may have the old file mapped (su -, sudo -u, cron): the new
// file is written beside it and renamed over it, so the mapped copy keeps its bytes.
TEST(WriteResourceToFile, ReplacesTheFileWithoutRewritingAMappedCopy) {
  TempHome home;
  HRSRC library = FindResourceW(nullptr, MAKEINTRESOURCEW(444), u"DLL");
  ASSERT_NE(library, nullptr);
  const fs::path path = home.Root() / "cloudsdk.dll";
  const std::string old_bytes(8192, 'o');
  WriteBytes(path, old_bytes);
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // A shared mapping shows later writes to the same file, so a rewrite in place would change these
  // bytes. It stays valid after the descriptor is closed.
  void* mapped = ::mmap(nullptr, old_bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  ASSERT_TRUE(WriteResourceToFile(nullptr, library, path.u16string()));
  EXPECT_EQ(ReadBytes(path), ReadBytes(FAKE_CLOUDSDK_GOOD_PATH));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // The mapping keeps the old inode in use, so its number cannot be given to the new file and a
  // differing number proves a replacement.
  EXPECT_NE(after.st_ino, before.st_ino) << "the file was rewritten in place";
  EXPECT_EQ(std::string(static_cast<const char*>(mapped), old_bytes.size()), old_bytes);
  ::munmap(mapped, old_bytes.size());
  // Nothing is left beside it.
  for (const auto& entry : fs::directory_iterator(home.Root()))
    EXPECT_EQ(entry.path().string().find(".new"), std::string::npos) << entry.path();
}

TEST(QueryLibraryBindingWithoutTemplates, NothingIsWrittenWhenNoTemplatesFolderCanBeHad) {
  TempHome home;
  WriteBytes(home.Root() / "blocker", "x");
  // "blocker" is a regular file, so no folder can be created below it and the lookup of the
  // templates folder fails.
  setenv("XDG_DATA_HOME", (home.Root() / "blocker" / "data").c_str(), 1);
  ASSERT_TRUE(TemplatesFolder().empty());
  QueryLibraryBinding binding;
  binding.Bind();
  EXPECT_EQ(binding.QueryObject(), nullptr);
  EXPECT_EQ(binding.LibraryHandle(), nullptr);
  // An empty folder name joined with "/cloudsdk.dll" would give this path in the root folder.
  EXPECT_FALSE(fs::exists("/cloudsdk.dll"));
  binding.UnloadAndDelete();
}

}  // namespace
