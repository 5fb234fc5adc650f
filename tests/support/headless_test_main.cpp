// Test entry for suites that drive windows: an isolated environment and the headless
// backend, chosen before any test creates a window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless.h"
#include "tests/support/test_environment.h"

int main(int argc, char** argv) {
  testsupport::IsolateTestEnvironment();
  setenv("CHECKPASS_BACKEND", "headless", 1);
  platform::headless::Use();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
