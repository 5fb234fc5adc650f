// The view's link opener: the desktop's opener program receives the target as one argument,
// whatever characters it holds, and no shell ever reads it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <skinui/bk_dialog_view.h>

#include "tests/support/temporary_folder.h"

namespace {

// The using-declaration republishes the inherited opener as public, so the tests can call it
// directly.
class OpenerView : public CBkDialogView {
 public:
  using CBkViewImpl::OpenLinkTarget;
};

// Waits for at most 500 × 10 ms = 5 s, since the opener runs as its own process; if the file never
// appears the result is an empty string.
std::string ReadWhenWritten(const std::filesystem::path& file) {
  for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LinkOpener, HandsTheTargetToTheOpenerAsOneUntouchedArgument) {
  testsupport::TemporaryFolder folder("skinui-opener");
  const std::filesystem::path script = folder.path() / "xdg-open";
  const std::filesystem::path seen = folder.path() / "seen.txt";
  const std::filesystem::path injected = folder.path() / "injected";
  {
    std::ofstream out(script);
    // The script writes the argument count and the first argument to a side file, then renames it,
    // so the polling reader never sees half the text. mv needs its full path because PATH holds
    // only the test folder.
    out << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << seen.string() << ".part\"\n/bin/mv \""
        << seen.string() << ".part\" \"" << seen.string() << "\"\n";
  }
  ::chmod(script.c_str(), 0755);
  testsupport::ScopedEnvironment environment;
  environment.Set("PATH", folder.path().string());

  OpenerView view;
  // A shell reading this would split it at the space and semicolon and create the injected file.
  const std::string target = "https://example.org/a b;touch " + injected.string() + " $(id)";
  std::u16string wide(target.begin(), target.end());
  view.OpenLinkTarget(wide);
  EXPECT_EQ(ReadWhenWritten(seen), "1|" + target);
  EXPECT_FALSE(std::filesystem::exists(injected));
}

TEST(LinkOpener, MissingOpenerIsNoFailure) {
  testsupport::TemporaryFolder folder("skinui-opener");
  testsupport::ScopedEnvironment environment;
  // The folder is empty, so no opener can be found.
  environment.Set("PATH", folder.path().string());
  OpenerView view;
  view.OpenLinkTarget(u"https://example.org/");
  SUCCEED();
}

}  // namespace
