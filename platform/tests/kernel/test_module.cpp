// A tiny shared library for the module tests.
extern "C" __attribute__((visibility("default"))) int kernel_test_answer() {
  return 42;
}
