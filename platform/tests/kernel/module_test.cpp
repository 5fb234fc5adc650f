// LoadLibraryW, GetProcAddress, FreeLibrary, GetModuleHandleW, GetModuleFileNameW and
// SetDllDirectoryW over a real shared library and over the system module registry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include <win32/windows.h>

#include "kernel/system_modules.h"
#include "test_support.h"

namespace {

// Checks module handles from two sources: a real shared library, loaded from disk and counted per
// load, and names in the SystemModules registry, which need no file. This function is the export
// behind the registered names; its 7 shows that GetProcAddress returned the registered pointer.
// Registrations last as long as the process, so a test that needs an unknown name must pick one
// that no other test adds.
int WINAPI FakeGradientFill() {
  return 7;
}

// Constructed during static initialization, so the name is registered before any test runs.
const platform::SystemExport kFakeGradientFill(u"kerneltest32.dll", "GradientFill",
                                               &FakeGradientFill);

using AnswerFunction = int (*)();

std::u16string ModulePath() {
  return Wide(KERNEL_TEST_MODULE_PATH);
}

TEST(Modules, SharedLibraryLoadsAndGivesItsExports) {
  HMODULE module = LoadLibraryW(ModulePath().c_str());
  ASSERT_NE(module, nullptr);
  auto answer = reinterpret_cast<AnswerFunction>(GetProcAddress(module, "kernel_test_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);

  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "no_such_export"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);  // no ordinals

  char16_t path[PATH_MAX];
  DWORD length = GetModuleFileNameW(module, path, PATH_MAX);
  // The length excludes the terminator, so it bounds the string exactly. Both sides are made
  // canonical so that links or dot segments in the build path do not matter.
  EXPECT_EQ(std::filesystem::canonical(Narrow(std::u16string(path, length))),
            std::filesystem::canonical(KERNEL_TEST_MODULE_PATH));
  EXPECT_EQ(GetModuleHandleW(u"libkernel_test_module.so"), module);
  EXPECT_EQ(GetModuleHandleW(u"LIBKERNEL_TEST_MODULE.SO"), module);
  std::u16string backslashed = ModulePath();
  for (char16_t& c : backslashed)
    if (c == u'/') c = u'\\';
  EXPECT_EQ(GetModuleHandleW(backslashed.c_str()), module);
  // The load count was 1 and becomes 2 here, then 1 after the free, 2 after the next load, and 1
  // and 0 after the last two frees. The lookup between those two frees shows that the library
  // stays loaded while one load is left.
  EXPECT_EQ(LoadLibraryW(backslashed.c_str()), module);
  EXPECT_TRUE(FreeLibrary(module));

  // Loaded twice: one handle, counted.
  EXPECT_EQ(LoadLibraryW(ModulePath().c_str()), module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_NE(GetProcAddress(module, "kernel_test_answer"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));

  // Gone: the handle is stale.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "kernel_test_answer"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(u"libkernel_test_module.so"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Modules, RelativeNamesAreLookedUpInTheDllFolderFirst) {
  TempFolder folder;
  // The copy exists on disk, yet the first load must fail: a relative name is not found in a
  // folder nobody has set.
  std::filesystem::copy_file(KERNEL_TEST_MODULE_PATH, folder.path() + "/cloudsdk.dll");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"cloudsdk.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // Win32 callers pass the folder with a trailing backslash.
  ASSERT_TRUE(SetDllDirectoryW(folder.backslashed(u"").append(u"\\").c_str()));
  HMODULE module = LoadLibraryW(u"cloudsdk.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "kernel_test_answer"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));

  // Null takes the folder out of the search again, so later tests do not depend on this one. The
  // module was freed above, so no loaded copy can answer for the name.
  ASSERT_TRUE(SetDllDirectoryW(nullptr));
  EXPECT_EQ(LoadLibraryW(u"cloudsdk.dll"), nullptr);
}

TEST(Modules, FilesThatAreNotLibrariesAndMissingFilesDoNotLoad) {
  TempFolder folder;
  std::string text = folder.path() + "/notes.dll";
  std::filesystem::create_directories(folder.path());
  { std::ofstream(text) << "not a library"; }
  SetLastError(0);
  // The file exists but holds text, so the error is a bad format, not a missing module; callers
  // can tell the two apart.
  EXPECT_EQ(LoadLibraryW(Wide(text).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(LoadLibraryW(folder.backslashed(u"absent.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryW(u"RICHED20.DLL"), nullptr);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST(Modules, SystemModulesAnswerFromTheRegistry) {
  // Case does not matter in a module name, and the lookups below show that ".dll" may be left out.
  HMODULE module = LoadLibraryW(u"KernelTest32.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"kerneltest32"), module);
  EXPECT_EQ(GetModuleHandleW(u"kerneltest32.dll"), module);
  auto fill = reinterpret_cast<int (*)()>(GetProcAddress(module, "GradientFill"));
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill(), 7);
  EXPECT_EQ(GetProcAddress(module, "gradientfill"), nullptr);  // export names keep case
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(u"kerneltest32.dll"), module);  // system modules stay

  char16_t name[64];
  // With no file behind it, a system module reports its registered name in place of a path.
  EXPECT_GT(GetModuleFileNameW(module, name, 64), 0u);
  EXPECT_EQ(std::u16string(name), u"kerneltest32.dll");
}

TEST(Modules, SystemModuleIsKnownOnlyOnceRegistered) {
  // A name of its own for each run: registrations last as long as the process.
  static int run = 0;
  std::u16string name = u"latecomer" + Wide(std::to_string(++run)) + u".dll";
  std::u16string upper = name;
  // Upper and lower case ASCII letters are 32 apart, so latecomer1.dll becomes LATECOMER1.DLL; the
  // digit and the dot stay as they are.
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  EXPECT_EQ(GetModuleHandleW(name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryW(name.c_str()), nullptr);
  // Both lookups failed just before, so success below also shows that a miss is not remembered.
  platform::SystemModules::Get().Add(name, "Late", reinterpret_cast<FARPROC>(&FakeGradientFill));
  HMODULE module = GetModuleHandleW(upper.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadLibraryW(name.substr(0, name.size() - 4).c_str()), module);  // without ".dll"
  EXPECT_NE(GetProcAddress(module, "Late"), nullptr);
}

TEST(Modules, ThemeLibraryIsNeverLoadable) {
  // A registration makes other names loadable, so the failures below show that this name is
  // refused in spite of the registry.
  platform::SystemModules::Get().Add(u"uxtheme.dll", "SetWindowTheme",
                                     reinterpret_cast<FARPROC>(&FakeGradientFill));
  for (const char16_t* name : {u"uxtheme.dll", u"UXTHEME.DLL", u"uxtheme"}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(name), nullptr) << Narrow(name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleW(name), nullptr) << Narrow(name);
  }
}

TEST(Modules, ProgramModuleIsNullNameAndKnowsItsPath) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  char16_t path[PATH_MAX];
  DWORD length = GetModuleFileNameW(nullptr, path, PATH_MAX);
  ASSERT_GT(length, 0u);
  // /proc/self/exe links to the running program, which gives the expected path without knowing
  // where the test was built.
  EXPECT_EQ(Narrow(std::u16string(path, length)),
            std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(GetModuleFileNameW(program, path, PATH_MAX), length);

  // Too small: cut, terminated, the buffer's size returned.
  char16_t small[5];
  SetLastError(0);
  // Five units hold four characters and the terminator: a path starting "/usr/bin" is cut to
  // "/usr". A result equal to the buffer size is how a caller notices the cut.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[4], u'\0');
  EXPECT_EQ(std::u16string(small), std::u16string(path, 4));
  // Freeing the program's handle succeeds but unloads nothing; the next lookup still returns it.
  EXPECT_TRUE(FreeLibrary(program));
  EXPECT_EQ(GetModuleHandleW(nullptr), program);

  // This value came from no load, so it must be refused, not taken for the program.
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1234), path, PATH_MAX), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
