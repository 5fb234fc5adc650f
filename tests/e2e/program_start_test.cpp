// The program started where its window cannot be made: it says so and ends with exit code
// 1, also from a folder whose path is far longer than 260 characters.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/tests/x11/xvfb_server.h"
#include "tests/e2e/program_on_x11.h"
#include "tests/support/test_environment.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Neither -1, the value before the program ends, nor the -2 of a timeout can pass for the exit
  // code 1 the test expects.
  int code = -1;
  std::string output;
};

// Polls every 10 ms for up to 20 seconds. A program still running then yields "still running" in
// place of its output, so all three checks of its case fail and show that text.
Outcome RunProgram(const std::string& program, const x11test::ChildOptions& options) {
  x11test::Child child({program}, options);
  Outcome run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!child.Finished(&run.code)) {
    if (std::chrono::steady_clock::now() > deadline) return Outcome{-2, "still running"};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.output = child.output();
  return run;
}

TEST(ProgramStart, WithoutAWindowItSaysSoAndExitsWithOne) {
  const fs::path root = testsupport::IsolateTestEnvironment();
  const fs::path copy = program_on_x11::CopyUnderALongPath(root, CHECKPASS_PROGRAM);
  // Five folders with their separators add 5 x 121 = 605 characters to the root, before the file
  // name.
  ASSERT_GT(copy.string().size(), 600u);

  struct Case {
    const char* what;
    // Owns its text: copy.string() returns a temporary, which a const char* would outlive.
    std::string program;
    const char* backend;
    const char* said;
  };
  // The first and last cases differ only in the program's path, so a failure of the last alone
  // points to the path's length. The unknown backend must be reported although DISPLAY is withheld
  // there too.
  const Case cases[] = {
      {"no display", CHECKPASS_PROGRAM, "x11", "no display"},
      {"unknown backend", CHECKPASS_PROGRAM, "none-such", "unknown backend"},
      {"long program path", copy.string(), "x11", "no display"},
  };
  for (const Case& c : cases) {
    x11test::ChildOptions options;
    options.environment = {{"DISPLAY", std::nullopt}, {"CHECKPASS_BACKEND", c.backend}};
    options.collect_errors = true;
    const Outcome run = RunProgram(c.program, options);
    EXPECT_EQ(run.code, 1) << c.what << ": " << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << c.what << ": " << run.output;
    EXPECT_NE(run.output.find("the window cannot be made"), std::string::npos)
        << c.what << ": " << run.output;
  }
}

}  // namespace
