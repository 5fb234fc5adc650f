// The resource embedding tool refuses broken inputs with a message instead of embedding
// garbage.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Runs the embedding tool as a separate process and judges it by its exit status and its error
// output. The test writes damaged files into a temporary folder, and RunTool passes one resource
// entry per run, keeping the tool's output and messages in the same folder. A final run with a
// sound file must succeed, which shows that the refusals come from the inputs and not from the
// command line.
struct ToolRun {
  int status;
  std::string output;
};

ToolRun RunTool(const TempFolder& folder, const std::vector<std::string>& entry) {
  std::string command = std::string(EMBED_RESOURCES_TOOL) + " --output '" + folder.path() +
                        "/out.cpp' --header /x.h --symbol test";
  for (const std::string& argument : entry) command += " '" + argument + "'";
  // The shell empties this file at the start of each run, so messages from an earlier case cannot
  // satisfy a later one.
  command += " 2>'" + folder.path() + "/errors.txt'";
  int status = std::system(command.c_str());
  std::ifstream errors(folder.path() + "/errors.txt");
  std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  // std::system gives a wait status, from which the exit code must be extracted.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

void Write(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the tool starts.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(EmbedTool, BrokenInputsAreRefusedWithAMessage) {
  TempFolder folder;
  const std::string base = folder.path() + "/";
  // Icon directory says two images, holds one entry.
  Write(base + "short.ico", std::string("\0\0\1\0\2\0", 6) + std::string(16, '\0'));
  // Image that lies outside the file.
  std::string outside("\0\0\1\0\1\0", 6);
  outside += std::string("\x10\x10\0\0\1\0\x20\0", 8);
  // The file ends here after 6 + 8 + 8 = 22 bytes, with no image data behind the entry.
  outside += std::string("\xFF\0\0\0\x16\0\0\0", 8);
  Write(base + "outside.ico", outside);
  Write(base + "not.bmp", "PNG? no, and no BM header here");
  Write(base + "ok.txt", "fine");

  struct Case {
    const char* name;
    std::vector<std::string> entry;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"cut icon directory", {"ICON", "1", base + "short.ico"}, "cut short"},
      {"image outside", {"ICON", "1", base + "outside.ico"}, "outside"},
      {"not a bitmap", {"BITMAP", "1", base + "not.bmp"}, "not a bitmap"},
      {"missing file", {"bkres", "100", base + "absent.xml"}, "cannot read"},
      {"quote in path", {"bkres", "100", base + "a\"b"}, ""},
      {"incomplete entry", {"bkres", "100"}, "usage"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunTool(folder, c.entry);
    EXPECT_NE(run.status, 0) << c.name;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
  }
  EXPECT_EQ(RunTool(folder, {"bkres", "100", base + "ok.txt"}).status, 0);
}

}  // namespace
