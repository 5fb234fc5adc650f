// The install rules: `cmake --install` of this build into a temporary DESTDIR gives the
// installed tree, whose desktop entry, AppStream data, service unit and manual pages pass
// their checkers; installed into a temporary prefix, both programs run from there, and the
// installed program checks a password against the installed service on a private X server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "checkpass_version.h"
#include "test_certificates.h"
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

std::string FileText(const fs::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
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
      "usr/lib/systemd/system/checkpass-server-sync.service",
      "usr/lib/systemd/system/checkpass-server-sync.timer",
      "usr/share/doc/checkpass/copyright",
      "usr/share/doc/checkpass/changelog.gz",
      "usr/share/doc/checkpass/checkpass.conf.example",
      "etc/checkpass/checkpass.conf",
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
  for (const char* unit : {"checkpass-server.service", "checkpass-server-sync.service",
                           "checkpass-server-sync.timer"}) {
    ExpectAccepted("systemd-analyze",
                   {"env", "MANPATH=" + (share / "man").string(), "systemd-analyze", "verify",
                    prefix_ / "lib/systemd/system" / unit});
  }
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

// The service unit's own options serve a list that exists: enabling the unit is the one
// step. Its program is started here with those options (on a free port instead of the
// default one) and must load a non-empty list.
TEST_F(Installed, TheServiceUnitsDefaultOptionsServeAList) {
  const std::string unit = FileText(prefix_ / "lib/systemd/system/checkpass-server.service");
  const std::string marker = "Environment=\"CHECKPASS_SERVER_OPTIONS=";
  const std::size_t at = unit.find(marker);
  ASSERT_NE(at, std::string::npos) << unit;
  const std::size_t start = at + marker.size();
  std::istringstream words(unit.substr(start, unit.find('"', start) - start));
  std::vector<std::string> argv = {prefix_ / "bin/checkpass-server"};
  for (std::string word; words >> word;) argv.push_back(word);
  argv.insert(argv.end(), {"--listen", "127.0.0.1:0"});
  x11test::Child service(argv);
  std::string said;
  EXPECT_TRUE(x11test::WaitFor([&] {
    said = service.output();
    return said.find("listening on ") != std::string::npos;
  })) << said;
  EXPECT_EQ(said.find(" with 0 leaked"), std::string::npos) << said;
}

// The menu and the software centre name the program as its window does, in each language.
TEST_F(Installed, DesktopEntryAndAppStreamNamesAreTheWindowTitles) {
  const std::string entry = FileText(prefix_ / "share/applications/checkpass.desktop");
  EXPECT_NE(entry.find("\nName=Qelmor Online Password Check\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nName[zh_CN]=Qelmor口令安全在线验证工具\n"), std::string::npos);
  const std::string metainfo = FileText(prefix_ / "share/metainfo/checkpass.metainfo.xml");
  EXPECT_NE(metainfo.find("<name>Qelmor Online Password Check</name>"), std::string::npos);
  EXPECT_NE(metainfo.find("<name xml:lang=\"zh-CN\">Qelmor口令安全在线验证工具</name>"),
            std::string::npos);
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

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// The installed service on a free loopback port with a list holding "123456"; its address
// ("127.0.0.1:PORT") comes back once it listens.
class InstalledService {
 public:
  InstalledService(const fs::path& prefix, const fs::path& folder,
                   const std::vector<std::string>& options) {
    const fs::path list = folder / "leaks.txt";
    WriteFile(list, "123456\n");
    std::vector<std::string> argv = {prefix / "bin/checkpass-server", "--listen", "127.0.0.1:0",
                                     "--leaks", list};
    argv.insert(argv.end(), options.begin(), options.end());
    service_ = std::make_unique<x11test::Child>(argv);
  }
  std::string WaitForAddress() {
    std::string address;
    const bool listening = x11test::WaitFor([&] {
      const std::string& said = service_->output();
      const std::size_t at = said.find("listening on ");
      if (at == std::string::npos || said.find(" with", at) == std::string::npos) return false;
      address = said.substr(at + 13, said.find(" with", at) - at - 13);
      return true;
    });
    EXPECT_TRUE(listening) << service_->output();
    return address;
  }

 private:
  std::unique_ptr<x11test::Child> service_;
};

// The installed program as a user runs it: the window opens, the library goes to the
// private module folder (not the program's folder, not the Templates folder), a leaked
// password turns the message red, another one green, and the close button ends the program
// with exit code 0 and takes the library away.
void CheckPasswordsWithInstalledProgram(const fs::path& prefix) {
  x11test::Child program({prefix / "bin/checkpass"});
  x11test::Peer peer;
  Window window = 0;
  ASSERT_TRUE(x11test::WaitFor([&] {
    return (window = peer.FindByTitle("Qelmor Online Password Check")) != 0 &&
           peer.Viewable(window);
  })) << "the installed program shows no window";

  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(peer.Geometry(window, &x, &y, &width, &height));
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "mousemove", std::to_string(x + 150),
                               std::to_string(y + 53), "click", "1"}),
            0);
  Type("123456");
  EXPECT_EQ(x11test::RunToEnd({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(x11test::WaitFor([&] { return MessagePixelsNear(peer, window, 0xFF0000) > 20; }))
      << "no red verdict for a leaked password";
  // The query library went to the per-user module folder once the password was typed.
  const fs::path module = fs::path(std::getenv("XDG_DATA_HOME")) / "checkpass/module";
  EXPECT_TRUE(fs::exists(module / "cloudsdk.dll"));
  EXPECT_FALSE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "checkpass/Templates"));
  EXPECT_FALSE(fs::exists(prefix / "bin/cloudsdk.dll"));
  EXPECT_FALSE(fs::exists(prefix / "bin/module"));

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

class InstalledOnX11 : public Installed {
 protected:
  void SetUp() override {
    Installed::SetUp();
    if (!x11test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is missing";
    std::string why;
    if (!server_.Start(&why)) GTEST_SKIP() << why;
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    environment_.Set("ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0");
    environment_.Set("LC_ALL", "en_US.UTF-8");
    for (const char* name : {"CHECKPASS_SERVER", "CHECKPASS_QUERY", "CHECKPASS_RANGE_MODE",
                             "CHECKPASS_CA_FILE", "CHECKPASS_SCALE"})
      environment_.Set(name, std::nullopt);
  }
  void TearDown() override { fs::remove_all(UserSettingsFile().parent_path()); }
  static fs::path UserSettingsFile() {
    return fs::path(std::getenv("XDG_CONFIG_HOME")) / "checkpass/checkpass.conf";
  }

  x11test::XvfbServer server_;
  testsupport::ScopedEnvironment environment_;
};

// The installed program against the installed service, named by CHECKPASS_SERVER.
TEST_F(InstalledOnX11, ProgramChecksPasswordsAgainstTheInstalledService) {
  InstalledService service(prefix_, folder_->path(), {});
  const std::string address = service.WaitForAddress();
  ASSERT_FALSE(address.empty());
  environment_.Set("CHECKPASS_SERVER", address);
  CheckPasswordsWithInstalledProgram(prefix_);
}

// The installed settings name the public range service over HTTPS. A copy of them in the
// user's settings file, with only the service's address turned to a local stand-in (an
// HTTPS checkpass-server with a private CA), gives real verdicts with nothing in the
// environment: the exchange, the padding and the certificate check the installed default
// asks for all work from the file.
TEST_F(InstalledOnX11, InstalledDefaultReachesTheRangeServiceThroughTheSettingsFile) {
  const std::string installed = FileText(prefix_ / "etc/checkpass/checkpass.conf");
  const std::string public_service = "service = https://api.pwnedpasswords.com\n";
  ASSERT_NE(installed.find(public_service), std::string::npos) << installed;
  EXPECT_NE(installed.find("\nexchange = range\n"), std::string::npos) << installed;
  EXPECT_NE(installed.find("\nkind = sha1\n"), std::string::npos) << installed;

  const fs::path certificates_folder = folder_->path() / "certificates";
  fs::create_directories(certificates_folder);
  const checkpass::server::testing::TestCertificates certificates =
      checkpass::server::testing::MakeTestCertificates(certificates_folder);
  InstalledService service(
      prefix_, folder_->path(),
      {"--tls-cert", certificates.server_cert, "--tls-key", certificates.server_key});
  const std::string address = service.WaitForAddress();
  ASSERT_FALSE(address.empty());

  std::string user = installed;
  user.replace(user.find(public_service), public_service.size(),
               "service = https://" + address + "\nca_file = " + certificates.ca + "\n");
  WriteFile(UserSettingsFile(), user);
  CheckPasswordsWithInstalledProgram(prefix_);
}

}  // namespace
