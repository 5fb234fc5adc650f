// Objects with static storage, made before the first kernel call, may still close their
// handles, free their blocks and libraries and convert text from their destructors at exit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>

#include <win32/windows.h>

namespace {

// Constructed at start-up, before any test touches the kernel; destroyed at exit, after
// the kernel's own tables would have been destroyed had they been ordinary statics.
struct HeldUntilExit {
  HANDLE mutex = nullptr;
  HGLOBAL block = nullptr;
  HMODULE library = nullptr;
  bool armed = false;
  ~HeldUntilExit() {
    if (!armed) return;
    bool closed = CloseHandle(mutex) != FALSE;
    bool freed = GlobalFree(block) == nullptr;
    bool unloaded = FreeLibrary(library) != FALSE;
    char bytes[8] = {};
    bool converted = WideCharToMultiByte(936, 0, u"\u53e3", 1, bytes, 8, nullptr, nullptr) == 2 &&
                     bytes[0] == '\xBF' && bytes[1] == '\xDA';
    ::_exit(closed && freed && unloaded && converted ? 0 : 3);
  }
} held_until_exit;

TEST(ExitLifetime, StaticDestructorsMayStillReleaseKernelObjects) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    held_until_exit.mutex = CreateMutexW(nullptr, FALSE, nullptr);
    held_until_exit.block = GlobalAlloc(GMEM_MOVEABLE, 16);
    held_until_exit.library = LoadLibraryW(
        std::u16string(std::begin(KERNEL_TEST_MODULE_PATH), std::end(KERNEL_TEST_MODULE_PATH) - 1)
            .c_str());
    // A conversion now, so that the code page's converter exists before exit begins.
    char bytes[8] = {};
    const bool converted =
        WideCharToMultiByte(936, 0, u"\u53e3", 1, bytes, 8, nullptr, nullptr) == 2;
    held_until_exit.armed =
        held_until_exit.mutex && held_until_exit.block && held_until_exit.library && converted;
    std::exit(held_until_exit.armed ? 0 : 4);  // runs the static destructors
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
