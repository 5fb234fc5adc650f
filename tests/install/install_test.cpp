// The install rules: `cmake --install` of this build into a temporary DESTDIR gives the
// installed tree, whose desktop entry, AppStream data, service unit and manual pages pass
// their checkers; installed into a temporary prefix, both programs run from there, and the
// installed program checks a password against the installed service on a private X server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "checkpass_version.h"
#include "platform/tests/x11/xvfb_server.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_environment.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Installs this build with `cmake --install`; false with the tool's output on failure.
bool Install(const fs::path& destdir, const std::string& prefix, std::string* output) {
  std::vector<std::string> argv = {"env"};
  if (!destdir.empty()) argv.push_back("DESTDIR=" + destdir.string());
  for (const char* part : {CHECKPASS_CMAKE, "--install", CHECKPASS_BUILD_TREE, "--prefix"})
    argv.emplace_back(part);
  argv.push_back(prefix);
  return x11test::RunToEnd(argv, output, 60000) == 0;
}

std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  return files;
}

bool IsExecutable(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0111) == 0111;
}

// Runs a checker (`tool`, found on PATH) with `argv` (which may start with "env" and
// variables) and expects it to accept what it checks.
void ExpectAccepted(const std::string& tool, const std::vector<std::string>& argv) {
  if (!x11test::HaveProgram(tool)) {
    ADD_FAILURE() << tool << " is missing: scripts/setup.sh installs it";
    return;
  }
  std::string said;
  EXPECT_EQ(x11test::RunToEnd(argv, &said, 60000), 0) << tool << ": " << said;
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsupport::IsolateTestEnvironment();
    folder_ = new testsupport::TemporaryFolder("checkpass-install");
    std::string output;
    destdir_installed_ = Install(folder_->path() / "dest", "/usr", &output);
    EXPECT_TRUE(destdir_installed_) << output;
    prefix_ = folder_->path() / "prefix";
    prefix_installed_ = Install({}, prefix_.string(), &output);
    EXPECT_TRUE(prefix_installed_) << output;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(destdir_installed_ && prefix_installed_); }

  static fs::path Dest() { return folder_->path() / "dest"; }

  static inline testsupport::TemporaryFolder* folder_ = nullptr;
  static inline fs::path prefix_;
  static inline bool destdir_installed_ = false, prefix_installed_ = false;
};

TEST_F(Installed, DestdirHoldsTheProgramsAndTheirDesktopFilesOnly) {
  std::set<std::string> expected = {
      "usr/bin/checkpass",
      "usr/bin/checkpass-server",
      "usr/share/applications/checkpass.desktop",
      "usr/share/metainfo/checkpass.metainfo.xml",
      "usr/share/man/man1/checkpass.1.gz",
      "usr/share/man/man1/checkpass-server.1.gz",
      "usr/lib/systemd/system/checkpass-server.service",
      "usr/share/doc/checkpass/copyright",
      "usr/share/doc/checkpass/changelog.gz",
      // The accessibility bridge, loaded only on a desktop with an accessibility bus.
      "usr/lib/checkpass/checkpass-a11y.so",
  };
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    expected.insert("usr/share/icons/hicolor/" + folder + "/apps/checkpass.png");
  }
  EXPECT_EQ(FilesUnder(Dest()), expected) << "the query library stays inside the program";
  EXPECT_TRUE(IsExecutable(Dest() / "usr/bin/checkpass"));
  EXPECT_TRUE(IsExecutable(Dest() / "usr/bin/checkpass-server"));

  // Each icon file is a PNG of its folder's size.
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    std::string said;
    ASSERT_EQ(
        x11test::RunToEnd(
            {"file", (Dest() / "usr/share/icons/hicolor" / folder / "apps/checkpass.png").string()},
            &said),
        0);
    EXPECT_NE(said.find("PNG image data, " + std::to_string(size) + " x " + std::to_string(size)),
              std::string::npos)
        << said;
  }
}

TEST_F(Installed, DesktopEntryAppStreamDataUnitAndManualPagesPassTheirCheckers) {
  const fs::path share = prefix_ / "share";
  ExpectAccepted("desktop-file-validate",
                 {"desktop-file-validate", share / "applications/checkpass.desktop"});
  ExpectAccepted("appstreamcli", {"appstreamcli", "validate", "--no-net",
                                  share / "metainfo/checkpass.metainfo.xml"});
  // The unit names the installed service program, and its manual page is found there.
  ExpectAccepted("systemd-analyze",
                 {"env", "MANPATH=" + (share / "man").string(), "systemd-analyze", "verify",
                  prefix_ / "lib/systemd/system/checkpass-server.service"});
  for (const char* page : {"checkpass.1.gz", "checkpass-server.1.gz"}) {
    std::string shown;
    ASSERT_EQ(
        x11test::RunToEnd({"env", "MANWIDTH=80", "man", "-l", share / "man/man1" / page}, &shown),
        0)
        << page;
    for (const char* section :
         {"NAME", "SYNOPSIS", "ENVIRONMENT", "FILES", "EXIT STATUS", "EXAMPLES"}) {
      if (std::string(page) == "checkpass-server.1.gz" && std::string(section) == "ENVIRONMENT")
        continue;
      EXPECT_NE(shown.find(std::string("\n") + section + "\n"), std::string::npos)
          << page << " has no " << section;
    }
  }
}

TEST_F(Installed, BothProgramsPrintTheProjectsVersion) {
  for (const char* program : {"checkpass", "checkpass-server"}) {
    std::string printed;
    EXPECT_EQ(x11test::RunToEnd({prefix_ / "bin" / program, "--version"}, &printed), 0);
    EXPECT_EQ(printed, std::string(program) + " " + CHECKPASS_VERSION + "\n");
  }
}

// Pixels of the window close to a colour (0xRRGGBB) inside the message area.
int MessagePixelsNear(x11test::Peer& peer, Window window, std::uint32_t colour) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = peer.Grab(window, &width, &height);
  auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) >
          40)
        return false;
    return true;
  };
  int count = 0;
  for (int y = 105; y < 159 && y < height; ++y)
    for (int x = 11; x < 304 && x < width; ++x) count += near(pixels[y * width + x], colour);
  return count;
}

void Type(const std::string& keys) {
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "type", "--delay", "20", keys}), 0);
}

// The installed program against the installed service, as a user runs them: the window
// opens, the library goes to the private module folder (not the program's folder, not the
// Templates folder), a leaked password turns the message red, another one green, and the
// close button ends the program with exit code 0 and takes the library away.
TEST_F(Installed, ProgramChecksPasswordsAgainstTheInstalledService) {
  x11test::XvfbServer server;
  std::string why;
  if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
  if (!server.Start(&why)) GTEST_SKIP() << why;
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
  setenv("LC_ALL", "en_US.UTF-8", 1);

  const fs::path list = folder_->path() / "leaks.txt";
  {
    std::string text = "123456\n";
    std::FILE* file = std::fopen(list.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  x11test::Child service(
      {prefix_ / "bin/checkpass-server", "--listen", "127.0.0.1:0", "--leaks", list});
  std::string address;
  ASSERT_TRUE(x11test::WaitFor([&] {
    const std::string& said = service.output();
    const std::size_t at = said.find("listening on ");
    if (at == std::string::npos || said.find(" with", at) == std::string::npos) return false;
    address = said.substr(at + 13, said.find(" with", at) - at - 13);
    return true;
  })) << service.output();
  setenv("CHECKPASS_SERVER", address.c_str(), 1);

  x11test::Child program({prefix_ / "bin/checkpass"});
  x11test::Peer peer;
  Window window = 0;
  ASSERT_TRUE(x11test::WaitFor([&] {
    return (window = peer.FindByTitle("Qelmor Online Password Check")) != 0 &&
           peer.Viewable(window);
  })) << "the installed program shows no window";

  const fs::path module = fs::path(std::getenv("XDG_DATA_HOME")) / "checkpass/module";
  EXPECT_TRUE(fs::exists(module / "cloudsdk.dll"));
  EXPECT_FALSE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "checkpass/Templates"));
  EXPECT_FALSE(fs::exists(prefix_ / "bin/cloudsdk.dll"));
  EXPECT_FALSE(fs::exists(prefix_ / "bin/module"));

  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(peer.Geometry(window, &x, &y, &width, &height));
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "mousemove", std::to_string(x + 150),
                               std::to_string(y + 53), "click", "1"}),
            0);
  Type("123456");
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(x11test::WaitFor([&] { return MessagePixelsNear(peer, window, 0xFF0000) > 20; }))
      << "no red verdict for a leaked password";

  Type("7");
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(x11test::WaitFor([&] { return MessagePixelsNear(peer, window, 0x008000) > 20; }))
      << "no green verdict for a password that is not in the list";

  // The close button sits 33 pixels from the right edge, two below the top, 28 wide.
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "mousemove", std::to_string(x + width - 33 + 14),
                               std::to_string(y + 12)}),
            0);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "click", "1"}), 0);
  int code = -1;
  ASSERT_TRUE(x11test::WaitFor([&] { return program.Finished(&code); }))
      << "the close button did nothing";
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(fs::exists(module / "cloudsdk.dll"));
}

}  // namespace
