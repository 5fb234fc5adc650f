/*
 * Isolates the environment and selects the headless backend before GoogleTest runs the tests.
 */
#include <gtest/gtest.h>

#include <tests/support/test_environment.h>

int main(int argc, char** argv) {
  testsupport::IsolateTestEnvironment();
  setenv("CHECKPASS_BACKEND", "headless", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
