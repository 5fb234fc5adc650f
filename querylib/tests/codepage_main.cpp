// Runs the code-page tests with a double-byte ANSI code page (GBK), chosen before anything
// reads the locale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_environment.h"

int main(int argc, char** argv) {
  testsupport::IsolateTestEnvironment();
  setenv("LC_ALL", "zh_CN.GBK", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
