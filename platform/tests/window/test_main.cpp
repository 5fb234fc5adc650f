// Test entry: a private home and XDG folders, the headless backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/headless.h"

// Points HOME and the XDG folders into a temporary directory named by process id and selects the
// headless backend, all before the tests run, so they leave the user's own folders alone.
int main(int argc, char** argv) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("checkpass-window-tests-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                           "XDG_RUNTIME_DIR"}) {
    std::filesystem::path dir = home / name;
    std::filesystem::create_directories(dir);
    setenv(name, dir.c_str(), 1);
  }
  setenv("CHECKPASS_BACKEND", "headless", 1);
  platform::headless::Use();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // With an error code, a failed cleanup does not throw and the test result is still returned.
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
