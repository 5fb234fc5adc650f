// checkpass-server as an operator runs it: reloading and replacing indexes, stopping it
// while it loads, interrupted builds, its progress, and what it does to its own process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <csignal>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "test_support.h"

namespace checkpass::server {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::kLeakedAnswer;
using testing::kNotLeakedAnswer;
using testing::Md5Hex;
using testing::PostQuery;
using testing::ProcessResult;
using testing::QueryBody;
using testing::RunServer;
namespace fs = std::filesystem;

// Runs the server program as a child process and checks how it behaves over its life: reloading on
// SIGHUP, answering 503 once a mapped index is altered in place, stopping in mid-load, cleaning up
// after builds and giving up root. GoogleTest makes a new fixture for each test, so no files carry
// over between tests. A test typically writes an index through BuildIndex, starts a ChildProcess
// on port 0, takes the real port from WaitForListening and only then asks Verdict about passwords.
// The order matters: the port is unknown before that line, and a reload has taken effect only once
// its message has appeared.
class ServerOperationsTest : public ::testing::Test {
 protected:
  ServerOperationsTest() {
    home_ = (folder_.path() / "home").string();
    // The folder must exist before a child is given it as its home. It also shows up in listings
    // of the temporary folder, so tests that compare those have to expect "home".
    fs::create_directory(home_);
    // Readable by the user that a service started as root serves as.
    fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
  }

  std::string Path(std::string_view name) const { return (folder_.path() / name).string(); }

  // Builds the index at path from the passwords.
  void BuildIndex(const std::string& path, const std::string& passwords) {
    // The list stays behind in the folder under this name, which a test that lists the folder has
    // to allow for.
    const std::string list = folder_.WriteFile("build.lst", passwords);
    const ProcessResult built = RunServer({"index", path, list}, home_);
    // An ASSERT inside a helper returns from the helper alone: after a failed build the calling
    // test is marked failed but carries on.
    ASSERT_EQ(built.exit_code, 0) << built.err;
  }

  // A list of count passwords, big enough that loading it takes a while.
  std::string WriteBigList(int count) {
    std::string text;
    // 24 bytes is the longest line for counts up to ten million: 16 for "leaked-password-", 7
    // digits and the newline. Four million entries thus reserve 96 MB once instead of growing step
    // by step.
    text.reserve(static_cast<std::size_t>(count) * 24);
    for (int i = 0; i < count; ++i) text += "leaked-password-" + std::to_string(i) + "\n";
    return folder_.WriteFile("big.lst", text);
  }

  // Joins status and body into one string, so that a single comparison with kLeaked or kNotLeaked
  // checks both, and a mismatch prints both. The password is hashed here; the query carries its
  // MD5 digest.
  static std::string Verdict(std::uint16_t port, std::string_view password) {
    const auto answer = PostQuery(port, QueryBody(Md5Hex(password)));
    return std::to_string(answer.status) + " " + answer.body;
  }

  testing::TemporaryFolder folder_;
  std::string home_;
};

// Whether the process still maps, or has open, a file of that name that was replaced.
bool HoldsReplacedFile(pid_t pid, const std::string& path) {
  // Linux adds this suffix to a path in /proc when the file behind it has lost its name, which a
  // rename over it also causes. The path has to be spelled as the kernel reports it, absolute and
  // without symbolic links.
  const std::string gone = path + " (deleted)";
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    // A maps line begins with the address range, permissions and inode, and the path comes last,
    // so only the end is compared.
    if (line.ends_with(gone)) return true;
  }
  std::error_code error;
  // A mapping outlives the descriptor it was made from, and a descriptor can be open without a
  // mapping, so both places are searched. If the folder cannot be opened, the error code makes the
  // loop empty instead of throwing.
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code ignored;
    // A descriptor may be closed between listing and reading it. The link then reads as an empty
    // path, which cannot equal the name sought.
    if (fs::read_symlink(entry.path(), ignored).string() == gone) return true;
  }
  return false;
}

// Both constants have the form that Verdict returns: status, a space, then the body.
const std::string kLeaked = "200 " + std::string(kLeakedAnswer);
const std::string kNotLeaked = "200 " + std::string(kNotLeakedAnswer);

TEST_F(ServerOperationsTest, ReloadSwapsInTheRenamedIndexAndKeepsTheOldOnFailure) {
  const std::string index = Path("leaks.idx");
  BuildIndex(index, "dragon\n");
  ChildProcess server({"--listen", "127.0.0.1:0", "--index", index}, home_);
  const auto port = server.WaitForListening(10s);
  ASSERT_TRUE(port.has_value());
  EXPECT_EQ(Verdict(*port, "dragon"), kLeaked);
  EXPECT_EQ(Verdict(*port, "sunshine"), kNotLeaked);

  // The documented replacement: build beside, rename over (index does both), then SIGHUP.
  BuildIndex(index, "sunshine\n");
  // Before the signal the server must still hold the old file. This also shows that the helper can
  // see the mapping, which gives the opposite check after the reload its meaning.
  EXPECT_TRUE(HoldsReplacedFile(server.pid(), index));
  server.Signal(SIGHUP);
  // The signal is handled at some later moment, so the test waits for the message before it looks
  // at mappings or answers.
  ASSERT_TRUE(server.WaitForOutput("reloaded, 1 leaked digests", 10s));
  // The replaced file's space is given back at once: no thread, serving or not, keeps it.
  EXPECT_FALSE(HoldsReplacedFile(server.pid(), index));
  EXPECT_EQ(Verdict(*port, "sunshine"), kLeaked);
  EXPECT_EQ(Verdict(*port, "dragon"), kNotLeaked);

  // A reload that cannot load keeps serving what it had.
  {
    // The inner block closes the stream, so the bytes are in the file before it is renamed.
    std::ofstream broken(Path("broken.idx"), std::ios::binary);
    broken << "not an index";
  }
  // A rename puts a different file at the path and leaves the mapped one untouched. Writing to the
  // path directly would alter the index being served, which is another case with another outcome.
  fs::rename(Path("broken.idx"), index);
  server.Signal(SIGHUP);
  ASSERT_TRUE(server.WaitForOutput("reload failed, still serving the previous lists", 10s, true));
  EXPECT_EQ(Verdict(*port, "sunshine"), kLeaked);
  EXPECT_EQ(server.Stop(SIGTERM, 10s).exit_code, 0);
}

// cp over a mapped index truncates it in place: lookups past the new end must fail alone,
// not end the service.
TEST_F(ServerOperationsTest, AnIndexCutShortInPlaceAnswers503UntilReloaded) {
  const std::string index = Path("leaks.idx");
  std::string passwords;
  // At 16 bytes a digest, 5,000 entries take about 80,000 bytes, so the index spans many memory
  // pages and most lookups land beyond the cut.
  for (int i = 0; i < 5000; ++i) passwords += "pw" + std::to_string(i) + "\n";
  BuildIndex(index, passwords);
  ChildProcess server({"--listen", "127.0.0.1:0", "--index", index}, home_);
  const auto port = server.WaitForListening(10s);
  ASSERT_TRUE(port.has_value());
  EXPECT_EQ(Verdict(*port, "pw4999"), kLeaked);

  // truncate keeps the same file, so the server's mapping stays in place, but touching a page
  // wholly past the new end raises SIGBUS. The page that contains the new end can still be read.
  ASSERT_EQ(::truncate(index.c_str(), 64), 0);
  int unavailable = 0;
  // Steps of 50 give 100 lookups spread over the list. Some may still be answered from the part
  // that remains, so either status is accepted for a single one and more than half must be 503.
  for (int i = 0; i < 5000; i += 50) {
    const auto answer = PostQuery(*port, QueryBody(Md5Hex("pw" + std::to_string(i))));
    ASSERT_TRUE(answer.status == 503 || answer.status == 200) << answer.status;
    unavailable += answer.status == 503;
  }
  EXPECT_GT(unavailable, 50);
  // A range is named by the first five hex digits of a digest. This request reads the index by
  // another route than the query does and must fail in the same way.
  const std::string range = "/range/" + Md5Hex("pw4999").substr(0, 5);
  EXPECT_EQ(testing::SendHttp(*port, {"GET", range, "", false, {}}).status, 503);
  ASSERT_TRUE(server.WaitForOutput("reload with SIGHUP", 5s, true));

  // The build puts a new file at the path, but the server keeps the shortened one mapped until
  // SIGHUP.
  BuildIndex(index, passwords);
  server.Signal(SIGHUP);
  ASSERT_TRUE(server.WaitForOutput("reloaded, 5000 leaked digests", 10s));
  EXPECT_EQ(Verdict(*port, "pw4999"), kLeaked);
  const ProcessResult result = server.Stop(SIGTERM, 10s);
  // The first and the last position of the text differ as soon as it occurs twice. Reading the
  // output after Stop takes in whatever was logged up to the exit.
  EXPECT_EQ(result.exit_code, 0);
  // One line, however many lookups failed.
  EXPECT_EQ(result.err.find("changed in place"), result.err.rfind("changed in place"));
}

// Rewritten in place with the same size, an index would answer from whatever pages
// changed: every request looks for a change after its lookup, and answers 503 instead.
TEST_F(ServerOperationsTest, AnIndexRewrittenInPlaceAnswers503UntilReloaded) {
  std::string passwords;
  std::string others;
  // Both lists have 1,000 entries, so the two indexes have equal size and the change cannot be
  // noticed by file length.
  for (int i = 0; i < 1000; ++i) {
    passwords += "pw" + std::to_string(i) + "\n";
    others += "other" + std::to_string(i) + "\n";
  }
  const std::string index = Path("leaks.idx");
  const std::string replacement = Path("other.idx");
  BuildIndex(index, passwords);
  BuildIndex(replacement, others);
  ChildProcess server({"--listen", "127.0.0.1:0", "--index", index}, home_);
  const auto port = server.WaitForListening(10s);
  ASSERT_TRUE(port.has_value());
  EXPECT_EQ(Verdict(*port, "pw5"), kLeaked);

  {
    // What cp does to an existing file of the same size: write over it, in place.
    std::fstream in_place(index, std::ios::in | std::ios::out | std::ios::binary);
    // Opening for both reading and writing does not truncate, unlike a plain output stream. The
    // block ends before the next query, so the bytes have been flushed by then.
    in_place << testing::ReadFileText(replacement);
  }
  // The very next answers already: no request is answered from the changed file.
  EXPECT_EQ(PostQuery(*port, QueryBody(Md5Hex("pw5"))).status, 503);
  // "other5" is in the new content and "pw5" only in the old one. Asking for both rules out an
  // answer from either state of the file.
  EXPECT_EQ(PostQuery(*port, QueryBody(Md5Hex("other5"))).status, 503);
  const std::string range = "/range/" + Md5Hex("other5").substr(0, 5);
  EXPECT_EQ(testing::SendHttp(*port, {"GET", range, "", false, {}}).status, 503);
  ASSERT_TRUE(server.WaitForOutput("written in place", 10s, true));

  BuildIndex(index, passwords);
  server.Signal(SIGHUP);
  ASSERT_TRUE(server.WaitForOutput("reloaded, 1000 leaked digests", 10s));
  EXPECT_EQ(Verdict(*port, "pw5"), kLeaked);
  // Shows that the reload dropped the overwritten pages, which did hold "other5".
  EXPECT_EQ(Verdict(*port, "other5"), kNotLeaked);
  EXPECT_EQ(server.Stop(SIGTERM, 10s).exit_code, 0);
}

// Covers two outcomes of an early stop: a server that is still loading exits with 0, while an
// interrupted build exits with 2 because its output was not produced.
TEST_F(ServerOperationsTest, AStopSignalEndsLoadingAndBuildingPromptly) {
  const std::string list = WriteBigList(4000000);
  for (const int signal : {SIGINT, SIGTERM}) {
    ChildProcess server({"--listen", "127.0.0.1:0", "--leaks", list}, home_);
    // Gives the child time to get into its work; the list is big so that it is not done by then.
    std::this_thread::sleep_for(200ms);
    const auto stopped_at = std::chrono::steady_clock::now();
    const ProcessResult result = server.Stop(signal, 10s);
    // Tighter than the 10 seconds given to Stop, so a child that finishes loading first is
    // reported as slow even if it does exit.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 3s);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // Had the server announced its port, the signal would have come after loading and the test
    // would not have covered what it is for.
    EXPECT_EQ(result.out.find("listening"), std::string::npos) << result.out;
  }

  // In memory, and in sorted runs on disk: neither the index nor a run is left.
  const std::string index = Path("big.idx");
  for (const std::vector<std::string>& memory :
       {std::vector<std::string>{}, std::vector<std::string>{"--memory", "64M"}}) {
    std::vector<std::string> arguments{"index", index, list};
    arguments.insert(arguments.end(), memory.begin(), memory.end());
    ChildProcess build(arguments, home_);
    std::this_thread::sleep_for(200ms);
    const ProcessResult result = build.Stop(SIGINT, 10s);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("stopped; nothing was written"), std::string::npos) << result.err;
    // The substring matches the index and also names built on it, such as "big.idx.tmp-" with a
    // suffix. The list is "big.lst" and does not match.
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      EXPECT_EQ(entry.path().filename().string().find("big.idx"), std::string::npos)
          << entry.path();
    }
  }
}

TEST_F(ServerOperationsTest, IndexRemovesOnlyStaleTemporaryFilesOfItsOutput) {
  const std::string index = Path("leaks.idx");
  // Two of these must go: those with this output's name and exactly six characters after ".tmp-".
  // The others differ by a suffix of three or seven characters, by another output name, or by not
  // being temporary names.
  for (const char* name : {"leaks.idx.tmp-Ab12Cd", "leaks.idx.tmp-zzzzzz", "leaks.idx.tmp-abc",
                           "leaks.idx.tmp-abcdefg", "other.idx.tmp-Ab12Cd", "leaks.idx.old"}) {
    folder_.WriteFile(name, "left over");
  }
  // One that a running build holds.
  const std::string held = folder_.WriteFile("leaks.idx.tmp-HELD00", "being written");
  // "HELD00" has six characters, so the lock is what spares this file. The lock belongs to the
  // open file and ends when it is closed, hence the close after the build. O_CLOEXEC keeps the
  // build from inheriting the descriptor.
  const int held_fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held_fd, LOCK_EX), 0);
  BuildIndex(index, "dragon\n");
  ::close(held_fd);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    left.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified. Sorting is by byte value, so "HELD00" comes before the
  // lower-case suffixes in the expected list.
  std::sort(left.begin(), left.end());
  const std::vector<std::string> expected{"build.lst",
                                          "home",
                                          "leaks.idx",
                                          "leaks.idx.old",
                                          "leaks.idx.tmp-HELD00",
                                          "leaks.idx.tmp-abc",
                                          "leaks.idx.tmp-abcdefg",
                                          "other.idx.tmp-Ab12Cd"};
  EXPECT_EQ(left, expected);
}

TEST_F(ServerOperationsTest, ShowsProgressOnATerminalOnly) {
  const std::string list = WriteBigList(200000);
  // Through a pseudo-terminal, as an operator's shell runs it.
  const std::string command =
      std::string(testing::ServerProgramPath()) + " index " + Path("tty.idx") + " " + list;
  // script runs the command on a pseudo-terminal; -e passes on its exit code and -c takes the
  // command as one shell string. The terminal merges both output streams, so progress is looked
  // for in out.
  const ProcessResult on_terminal =
      testing::RunProgram("script", {"-qefc", command, "/dev/null"}, home_);
  EXPECT_EQ(on_terminal.exit_code, 0) << on_terminal.err;
  for (const char* part :
       {"reading the lists 100%", "hashes read", "wrote 200000 leaked digests"}) {
    EXPECT_NE(on_terminal.out.find(part), std::string::npos) << part << "\n" << on_terminal.out;
  }
  const ProcessResult piped = RunServer({"index", Path("pipe.idx"), list}, home_);
  EXPECT_EQ(piped.exit_code, 0);
  // Through pipes the same build must leave the error stream empty, so that scripts and logs get
  // no progress text.
  EXPECT_EQ(piped.err, "");
}

TEST_F(ServerOperationsTest, KeepsNoCoreDumpAndLeavesRoot) {
  const std::string list = folder_.WriteFile("leaks.lst", "dragon\n");
  // The inner braces are one empty argument list, so the loop runs once without extra arguments
  // even when the test is not root.
  std::vector<std::vector<std::string>> runs{{}};
  if (::geteuid() == 0) runs.push_back({"--user", "root"});
  for (const auto& extra : runs) {
    std::vector<std::string> arguments{"--listen", "127.0.0.1:0", "--leaks", list};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    ChildProcess server(arguments, home_);
    ASSERT_TRUE(server.WaitForListening(10s).has_value());
    // The /proc entries vanish with the process, so limits and status are read before Stop.
    const std::string proc = "/proc/" + std::to_string(server.pid());
    const std::string limits = testing::ReadFileText(proc + "/limits");
    // The two zeros are the soft and the hard limit. With the hard limit at zero, an unprivileged
    // process cannot raise the soft one again.
    EXPECT_NE(limits.find("Max core file size        0                    0"), std::string::npos)
        << limits;
    const std::string status = testing::ReadFileText(proc + "/status");
    const ProcessResult result = server.Stop(SIGTERM, 10s);
    if (::geteuid() != 0) continue;
    // Started as root: serves as nobody unless a user is named, and says so.
    const bool explicit_root = !extra.empty();
    // The four numbers are the real, effective, saved and filesystem user ids. A saved id left at
    // 0 would let the process become root again, so the whole row is compared.
    EXPECT_NE(status.find(explicit_root ? "Uid:\t0\t0\t0\t0" : "Uid:\t65534\t65534\t65534\t65534"),
              std::string::npos)
        << status;
    EXPECT_EQ(result.err.find("serving as user nobody") != std::string::npos, !explicit_root)
        << result.err;
  }
  // Runs for root and other users alike: an unknown name must end the start-up before the port is
  // announced.
  const ProcessResult unknown =
      RunServer({"--listen", "127.0.0.1:0", "--leaks", list, "--user", "no-such-user-x"}, home_);
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("no-such-user-x"), std::string::npos) << unknown.err;
  EXPECT_EQ(unknown.out.find("listening"), std::string::npos);
}

TEST_F(ServerOperationsTest, ListsWithAByteOrderMarkServeTheirFirstEntryAndEmptyOnesWarn) {
  // The literal is split after the mark because a hex escape takes in as many hex digits as
  // follow, and the "d" of "dragon" is one.
  const std::string marked = folder_.WriteFile("marked.lst",
                                               "\xef\xbb\xbf"
                                               "dragon\nsunshine\n");
  const std::string empty = folder_.WriteFile("empty.lst", "");
  // A comment line and a blank line are not entries, so this file counts as empty although it has
  // bytes in it.
  const std::string comments = folder_.WriteFile("comments.lst", "#!comment: nothing\n\n");
  ChildProcess server(
      {"--listen", "127.0.0.1:0", "--leaks", marked, "--leaks", empty, "--leaks", comments}, home_);
  const auto port = server.WaitForListening(10s);
  ASSERT_TRUE(port.has_value());
  EXPECT_EQ(Verdict(*port, "dragon"), kLeaked);
  const ProcessResult result = server.Stop(SIGTERM, 10s);
  // The two digests come from the marked list. The lists without entries cause warnings but do not
  // prevent the start.
  EXPECT_NE(result.out.find("with 2 leaked digests"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("warning: " + empty + " holds no entries"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("warning: " + comments + " holds no entries"), std::string::npos);
  EXPECT_EQ(result.err.find(marked), std::string::npos) << result.err;
}

}  // namespace
}  // namespace checkpass::server
