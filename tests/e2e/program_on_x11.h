// Pieces shared by the tests that run the program on a private X server: the window's
// title, the pointer driven with xdotool, and the window's pixels.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/x11/xvfb_server.h"

namespace program_on_x11 {

constexpr const char* kTitle = "Qelmor口令安全在线验证工具";

// The program leaves its query object to the end of the process, as it leaves the library
// loaded after a system close; a leak checker in the children would turn that into a
// failing exit code.
inline void TurnOffLeakCheckerOfChildren() {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
}

inline void MovePointer(int x, int y) {
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
inline void Click() {
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "click", "1"}), 0);
}

// A copy of the program in five nested folders of 120 characters each under root: a path
// of more than 600 characters, far past the 260 of MAX_PATH.
inline std::filesystem::path CopyUnderALongPath(const std::filesystem::path& root,
                                                const std::filesystem::path& program) {
  std::filesystem::path deep = root;
  for (char letter : std::string("abcde")) deep /= std::string(120, letter);
  std::filesystem::create_directories(deep);
  std::filesystem::path copy = deep / program.filename();
  std::filesystem::copy_file(program, copy);
  return copy;
}

// The window's pixels inside a rectangle of it.
inline std::vector<std::uint32_t> Region(x11test::Peer& peer, Window window, int left, int top,
                                         int right, int bottom) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> all = peer.Grab(window, &width, &height);
  std::vector<std::uint32_t> part;
  for (int y = top; y < bottom && y < height; ++y)
    for (int x = left; x < right && x < width; ++x) part.push_back(all[y * width + x]);
  return part;
}

}  // namespace program_on_x11
