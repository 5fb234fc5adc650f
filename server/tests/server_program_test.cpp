// checkpass-server as a program: its command line, start-up, signals and index building.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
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

// Runs the server program as a user would from a shell and checks its exit codes, its messages,
// its answers and what it leaves on disk. Commands that end by themselves go through RunServer, or
// through prlimit where a write has to fail. Serving runs use ChildProcess, which must report its
// port before it is queried and is then stopped by a signal to collect the output. The fixture's
// small list is shared by most tests, and its three digests are the counts they expect.
class ServerProgramTest : public ::testing::Test {
 protected:
  ServerProgramTest() {
    home_ = (folder_.path() / "home").string();
    std::filesystem::create_directory(home_);
    // Holds one line of each kind: a comment that is skipped, a plain password, one with a Windows
    // line ending whose "\r" is not part of the password, and 32 hex digits that are taken as a
    // digest. That makes three digests.
    list_ = folder_.WriteFile("leaks.lst",
                              "#!comment: test list\ndragon\nsunshine\r\n"
                              "ABCDEF0123456789ABCDEF0123456789\n");
  }

  testing::TemporaryFolder folder_;
  std::string home_;
  std::string list_;
};

// A loopback port that something else already listens on.
class BusyPort {
 public:
  // Binds to port 0, so the kernel picks a free port, and getsockname then reads back which one.
  // The port stays taken for as long as the object lives.
  BusyPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // ADD_FAILURE is used because the ASSERT macros return a value-less result, which a
    // constructor does not allow.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 1) != 0)
      ADD_FAILURE() << "no loopback port to hold busy";
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket address holds the port in network byte order.
    port_ = ntohs(address.sin_port);
  }
  ~BusyPort() { ::close(fd_); }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

TEST_F(ServerProgramTest, HelpDescribesTheCommandLine) {
  const ProcessResult result = RunServer({"--help"}, home_);
  EXPECT_EQ(result.exit_code, 0);
  for (const char* word : {"--listen", "--leaks", "--index", "--timeout", "index OUT", "--mode",
                           "--memory", "--default-mode"}) {
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
  }
}

TEST_F(ServerProgramTest, StartUpErrorsExitWithTwoAndSayWhy) {
  // Has to outlive the loop below, since its destructor would free the port that one of the cases
  // expects to be in use.
  BusyPort busy;
  const std::string corrupt = folder_.WriteFile("corrupt.idx", std::string(100, 'x'));
  const std::string missing = (folder_.path() / "missing.lst").string();
  // Opening a FIFO for reading would wait for a writer for ever.
  const std::string fifo = (folder_.path() / "list.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The length is passed because the text contains zero bytes, at which a plain C string would
  // end: two for the byte order mark and six for three UTF-16 characters.
  const std::string utf16 = folder_.WriteFile("utf16.lst", std::string("\xff\xfe"
                                                                       "d\0r\0\n\0",
                                                                       8));
  // Seven characters of two bytes each, without a mark, so the encoding has to be recognised from
  // the content.
  const std::string utf16_unmarked =
      folder_.WriteFile("utf16-unmarked.lst", std::string("d\0r\0a\0g\0o\0n\0\n\0", 14));
  // Each case pairs a command line with a text that its error output must contain. Where the
  // reason is a path, the message has to name the file at fault. The messages are matched in part,
  // so their wording may change around these texts.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "unknown argument"},
      {{"--listen", "localhost"}, "HOST:PORT"},
      {{"--timeout", "0"}, "whole number"},
      {{"--leaks", missing}, missing},
      {{"--leaks", folder_.path().string()}, "not a regular file"},
      {{"--leaks", fifo}, "not a regular file"},
      {{"--index", fifo}, "not a regular file"},
      {{"index", (folder_.path() / "out.idx").string(), fifo}, "not a regular file"},
      {{"--leaks", utf16}, "UTF-16"},
      {{"--leaks", utf16_unmarked}, "UTF-16"},
      {{"--max-per-address", "0"}, "whole number"},
      {{"--header-timeout", "x"}, "whole number"},
      {{"--index", missing}, missing},
      {{"--index", corrupt}, "not a usable leak index"},
      {{"--index", list_}, "magic"},
      {{"--leaks", list_, "--listen", "127.0.0.1:" + std::to_string(busy.port())}, "in use"},
      {{"--leaks", list_, "--listen", "203.0.113.1:0"}, "cannot listen"},
      {{"index", (folder_.path() / "out.idx").string(), missing}, missing},
      {{"index", (folder_.path() / "none" / "out.idx").string(), list_}, "out.idx"},
      {{"--tls-cert", list_}, "--tls-key"},
      {{"--tls-key", list_}, "--tls-cert"},
      {{"--leaks", list_, "--tls-cert", missing, "--tls-key", list_}, missing},
      {{"--leaks", list_, "--listen", "127.0.0.1:0", "--tls-cert=", "--tls-key="}, "empty name"},
      {{"--leaks", list_, "--listen", "127.0.0.1:0", "--tls-cert", list_, "--tls-key", list_},
       "HTTPS server did not start"},
      {{"--max-age", "-1"}, "whole number"},
      {{"export-ranges"}, "folder"},
      {{"export-ranges", "a", "b"}, "unknown argument"},
      {{"export-ranges", (folder_.path() / "tree").string(), "--leaks", missing}, missing},
      {{"export-ranges", folder_.path().string(), "--leaks", list_}, "not empty"},
  };
  for (const auto& [arguments, reason] : cases) {
    const ProcessResult result = RunServer(arguments, home_);
    // Printing the first argument relies on no case having an empty command line.
    EXPECT_EQ(result.exit_code, 2) << arguments[0] << " " << result.err;
    EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
    // A refused command line must not get as far as announcing a port, whichever step refused it.
    EXPECT_EQ(result.out.find("listening"), std::string::npos) << result.out;
  }
}

TEST_F(ServerProgramTest, ServesUntilSignalledAndNeverPrintsDigests) {
  // A new server is started for each signal, because the first one ends with its signal.
  for (const int signal : {SIGTERM, SIGINT}) {
    ChildProcess server({"--listen", "127.0.0.1:0", "--leaks", list_}, home_);
    const auto port = server.WaitForListening(10s);
    ASSERT_TRUE(port.has_value());
    const std::string leaked = Md5Hex("dragon");
    const std::string unknown = Md5Hex("not in the list");
    EXPECT_EQ(PostQuery(*port, QueryBody(leaked)).body, kLeakedAnswer);
    EXPECT_EQ(PostQuery(*port, QueryBody(unknown)).body, kNotLeakedAnswer);
    // A malformed query is sent too, so that the search for secrets below also covers input the
    // server refused.
    EXPECT_EQ(PostQuery(*port, QueryBody("zz")).status, 400);
    const ProcessResult result = server.Stop(signal, 10s);
    EXPECT_EQ(result.exit_code, 0) << signal;
    EXPECT_NE(result.out.find("listening on 127.0.0.1:" + std::to_string(*port) +
                              " with 3 leaked digests"),
              std::string::npos)
        << result.out;
    // Neither stream may contain a queried digest, the password behind it or the refused text. The
    // search comes after Stop, when the output is complete.
    for (const std::string& secret : {leaked, unknown, std::string("dragon"), std::string("zz")}) {
      EXPECT_EQ(result.out.find(secret), std::string::npos);
      EXPECT_EQ(result.err.find(secret), std::string::npos);
    }
  }
}

TEST_F(ServerProgramTest, BuiltIndexAnswersLikeTheList) {
  const std::string index = (folder_.path() / "leaks.idx").string();
  const ProcessResult built = RunServer({"index", index, list_}, home_);
  ASSERT_EQ(built.exit_code, 0) << built.err;
  EXPECT_NE(built.out.find("wrote 3 leaked digests"), std::string::npos) << built.out;

  // Both servers run at the same time, each on a port chosen by the kernel, so the same digest can
  // be put to both.
  ChildProcess from_list({"--listen", "127.0.0.1:0", "--leaks", list_}, home_);
  ChildProcess from_index({"--listen", "127.0.0.1:0", "--index", index}, home_);
  const auto list_port = from_list.WaitForListening(10s);
  const auto index_port = from_index.WaitForListening(10s);
  ASSERT_TRUE(list_port && index_port);
  // The digests sit where the two ways of reading could part: "sunshine" with and without its
  // "\r", the hex line as a digest and as hashed text, the comment line, and the empty password.
  for (const std::string& digest :
       {Md5Hex("dragon"), Md5Hex("sunshine"), Md5Hex("sunshine\r"),
        std::string("abcdef0123456789abcdef0123456789"), Md5Hex("ABCDEF0123456789ABCDEF0123456789"),
        Md5Hex("#!comment: test list"), Md5Hex("")}) {
    const auto expected = PostQuery(*list_port, QueryBody(digest));
    const auto answer = PostQuery(*index_port, QueryBody(digest));
    EXPECT_EQ(expected.status, 200);
    EXPECT_EQ(answer.body, expected.body) << digest;
  }
  // Comparing the servers with each other would pass if both were wrong in the same way, so one
  // leaked and one unleaked answer are fixed here.
  EXPECT_EQ(PostQuery(*index_port, QueryBody(Md5Hex("dragon"))).body, kLeakedAnswer);
  EXPECT_EQ(PostQuery(*index_port, QueryBody(Md5Hex("sunshine\r"))).body, kNotLeakedAnswer);
  EXPECT_EQ(from_index.Stop(SIGTERM, 10s).exit_code, 0);
  EXPECT_EQ(from_list.Stop(SIGTERM, 10s).exit_code, 0);
}

TEST_F(ServerProgramTest, ExportsTheRangesOfItsListsAndIndexes) {
  const std::string index = (folder_.path() / "leaks.idx").string();
  ASSERT_EQ(RunServer({"index", index, list_}, home_).exit_code, 0);
  for (const std::vector<std::string>& sources :
       {std::vector<std::string>{"--leaks", list_}, std::vector<std::string>{"--index", index}}) {
    // Each source gets its own tree, named "tree--leaks" or "tree--index", because the export
    // refuses a folder that is not empty.
    const std::filesystem::path tree = folder_.path() / ("tree" + sources[0]);
    std::vector<std::string> arguments{"export-ranges", tree.string()};
    arguments.insert(arguments.end(), sources.begin(), sources.end());
    const ProcessResult result = RunServer(arguments, home_);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Three digests make three ranges, as no two of them share their first five digits.
    EXPECT_NE(result.out.find("wrote 3 ranges with 3 leaked digests to " + tree.string()),
              std::string::npos)
        << result.out;
    const std::string digest = Md5Hex("dragon");
    // The file name is the first five digits in upper case. Binary mode keeps the line ending as
    // written for the exact comparison.
    std::ifstream file(tree / "range" / testing::Upper(digest.substr(0, 5)), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name already gives five of the 32 digits, so the line holds the other 27, then ":1" and
    // a CRLF.
    EXPECT_EQ(text, testing::Upper(digest.substr(5)) + ":1\r\n");
    for (const std::string& secret : {digest, std::string("dragon")}) {
      EXPECT_EQ(result.out.find(secret), std::string::npos);
      EXPECT_EQ(result.err.find(secret), std::string::npos);
    }
  }
}

// A disk that fills mid-export (here a file-size limit, which fails the write the same
// way) ends the program with a clear error and leaves no tree, whole or partial.
TEST_F(ServerProgramTest, AnExportThatCannotWriteLeavesNothing) {
  std::string list;
  // Each line is 5 + 26 + 1 = 32 hex digits and so a digest. The last digit cycles through 16
  // values, which gives 16 distinct digests in range ABCDE. Their 27 remaining digits alone come
  // to 432 bytes, over the limit of 300.
  for (int i = 0; i < 200; ++i) {
    list += "ABCDE" + std::string(26, '0') + "0123456789ABCDEF"[i % 16] + "\n";
  }
  // Hashed passwords scatter over other ranges, whose files stay small enough to be written. The
  // export thus has files to take away again when the large one fails.
  for (int i = 0; i < 200; ++i) list += "password" + std::to_string(i) + "\n";
  const std::string crowded = folder_.WriteFile("crowded.lst", list);
  // The tree goes into a folder of its own, so that the emptiness check also catches temporary
  // files or folders left beside it.
  const std::filesystem::path site = folder_.path() / "site";
  std::filesystem::create_directory(site);
  const std::string tree = (site / "ranges").string();
  // 300 bytes a file at most: range ABCDE needs 16 lines of 32 bytes, the others one line.
  const ProcessResult result =
      testing::RunProgram("prlimit",
                          {"--fsize=300", "--", testing::ServerProgramPath(), "export-ranges", tree,
                           "--leaks", crowded},
                          home_);
  // Exceeding a file-size limit raises SIGXFSZ, which by default kills the process. An exit code
  // of 2 shows that the program outlives it and reports the failed write itself.
  EXPECT_EQ(result.exit_code, 2) << result.err;
  EXPECT_NE(result.err.find("cannot export the ranges to " + tree), std::string::npos)
      << result.err;
  // The message must name the file that could not be written, not just the tree.
  EXPECT_NE(result.err.find("range/ABCDE"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("nothing was left there"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("wrote"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(site));
}

TEST_F(ServerProgramTest, AnIndexOverTheFileSizeLimitLeavesNothing) {
  std::string list;
  // The list comes to 2,290 bytes, itself more than the limit used below, but the limit applies to
  // writing and not to reading.
  for (int i = 0; i < 200; ++i) list += "password" + std::to_string(i) + "\n";
  const std::string passwords = folder_.WriteFile("passwords.lst", list);
  // Kept apart from the list, so that an empty folder at the end means that neither the index nor
  // a temporary file remains.
  const std::filesystem::path out_folder = folder_.path() / "out";
  std::filesystem::create_directory(out_folder);
  // The digests alone need 200 * 16 = 3,200 bytes against the 1,000 allowed, so the write fails
  // whatever else the index holds.
  const std::string index = (out_folder / "leaks.idx").string();
  // 1,000 bytes a file at most: the index needs 16 bytes for each of 200 digests.
  const ProcessResult result = testing::RunProgram(
      "prlimit", {"--fsize=1000", "--", testing::ServerProgramPath(), "index", index, passwords},
      home_);
  EXPECT_EQ(result.exit_code, 2) << result.err;
  EXPECT_NE(result.err.find("cannot write " + index), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("wrote"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(out_folder));
}

TEST_F(ServerProgramTest, ServesTheDefaultListWhenNoneIsNamed) {
  // Without --leaks or --index the program has to fall back on a list of its own instead of
  // refusing to start.
  ChildProcess server({"--listen", "127.0.0.1:0"}, home_);
  const auto port = server.WaitForListening(10s);
  ASSERT_TRUE(port.has_value());
  // One very common password and one arbitrary one: together they show that the default list has
  // entries and does not call everything leaked.
  EXPECT_EQ(PostQuery(*port, QueryBody(Md5Hex("password"))).body, kLeakedAnswer);
  EXPECT_EQ(PostQuery(*port, QueryBody(Md5Hex("k7#Qv9!zR2@mW4$p"))).body, kNotLeakedAnswer);
  const ProcessResult result = server.Stop(SIGTERM, 10s);
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace checkpass::server
