// Entry of the x11 tests: a private home and XDG folders, a private Xvfb for this process
// (ctest runs each test in a process of its own), for the window manager tests with openbox
// on it, and the x11 backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "x11_test_support.h"

namespace x11test {
namespace {
std::string g_problem = "the X server was not started";
}
const std::string& ServerProblem() {
  return g_problem;
}
}  // namespace x11test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("checkpass-x11-tests-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                           "XDG_RUNTIME_DIR"}) {
    std::filesystem::path dir = home / name;
    std::filesystem::create_directories(dir);
    setenv(name, dir.c_str(), 1);
  }
  const std::filesystem::path locks = home / "locks";
  std::filesystem::create_directories(locks);
  std::filesystem::permissions(locks, std::filesystem::perms::owner_all);
  setenv("CHECKPASS_LOCK_DIR", locks.c_str(), 1);
  setenv("CHECKPASS_BACKEND", "x11", 1);
  // A static made before the backend's: destroyed after it, so the backend closes its
  // connection before the server goes away.
  static x11test::XvfbServer server;
  std::string why;
  if (GTEST_FLAG_GET(list_tests)) x11test::g_problem = "listing only";
#ifdef X11_TESTS_UNDER_WINDOW_MANAGER
  else if (server.Start(&why) && server.StartWindowManager(&why))
#else
  else if (server.Start(&why))
#endif
    x11test::g_problem.clear();
  else
    x11test::g_problem = "skipped: " + why;
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
