// sync against stand-ins of the public range convention on 127.0.0.1: the check of an
// answer's lines, the arguments, a tree reproduced and then kept current by 304s, and every
// kind of bad answer retried, counted failed and never written over good data.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "range_stand_in.h"
#include "test_certificates.h"
#include "test_support.h"
#include "tests/support/loopback_http_server.h"
#include "tools/mirror_folder.h"
#include "tools/range_lines_check.h"
#include "tools/range_sync.h"
#include "tools/sync_arguments.h"

namespace checkpass::server {
namespace {

using testing::RangeStandIn;
using testing::ReadFileText;
using testing::TemporaryFolder;

// Each character takes the next draw of the caller's generator, so what comes out depends on all
// the draws made before it. The digits are in upper case.
std::string Hex(std::mt19937& random, std::size_t digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < digits; ++i) text.push_back(kDigits[random() % 16]);
  return text;
}

// A range of the kind as the public service sends it: CR LF between lines, none after the
// last.
std::string RangeBody(std::mt19937& random, std::size_t suffix_length, int lines) {
  // The counts lie between 1 and 100000 and so are never 0, which would look like a padding line.
  // C++ leaves open whether the suffix or the count is drawn first, so the tests compare with a
  // body they have kept, never with fixed text. With lines at 0 the body is empty.
  std::string body;
  for (int i = 0; i < lines; ++i) {
    if (i != 0) body += "\r\n";
    body += Hex(random, suffix_length) + ":" + std::to_string(1 + random() % 100000);
  }
  return body;
}

TEST(RangeLinesCheck, TakesOnlyWholeRangesOfTheKind) {
  // A range is named by the first 5 hexadecimal digits, so a line holds the rest of the digest: 40
  // - 5 = 35 digits for SHA-1 and 32 - 5 = 27 for NTLM.
  const std::string sha1(35, 'A');
  const std::string ntlm(27, 'b');
  struct Case {
    const char* name;
    std::string body;
    MirrorKind kind;
    bool good;
  };
  // The two long counts stand on either side of the limit: 18446744073709551615 is 2^64 - 1 and
  // has 20 digits, and one more 0 makes it 21. The cut line stops after 20 of its 35 digits,
  // before any colon.
  const Case cases[] = {
      {"empty range", "", MirrorKind::kSha1, true},
      {"SHA-1 lines, CR LF, last without end", sha1 + ":1\r\n" + sha1 + ":20", MirrorKind::kSha1,
       true},
      {"LF line ends", sha1 + ":1\n" + sha1 + ":2\n", MirrorKind::kSha1, true},
      {"NTLM in lower case", ntlm + ":7", MirrorKind::kNtlm, true},
      {"padding line", sha1 + ":0", MirrorKind::kSha1, true},
      {"20-digit count", sha1 + ":18446744073709551615", MirrorKind::kSha1, true},
      {"21-digit count", sha1 + ":184467440737095516150", MirrorKind::kSha1, false},
      {"NTLM lines as SHA-1", ntlm + ":7", MirrorKind::kSha1, false},
      {"SHA-1 lines as NTLM", sha1 + ":7", MirrorKind::kNtlm, false},
      {"no count", sha1 + ":", MirrorKind::kSha1, false},
      {"count not a number", sha1 + ":12a", MirrorKind::kSha1, false},
      {"not hexadecimal", std::string(34, 'A') + "G:1", MirrorKind::kSha1, false},
      {"empty line", sha1 + ":1\r\n\r\n" + sha1 + ":1", MirrorKind::kSha1, false},
      {"HTML", "<html>busy</html>\n", MirrorKind::kSha1, false},
      {"cut in a line", sha1 + ":1\r\n" + sha1.substr(0, 20), MirrorKind::kSha1, false},
  };
  // RangeLinesProblem gives an empty text for a good body. Only that emptiness is compared, so its
  // messages can be reworded without touching this table.
  for (const Case& c : cases)
    EXPECT_EQ(RangeLinesProblem(c.body, c.kind).empty(), c.good) << c.name;
}

TEST(SyncArguments, ReadsTheOptionsAndRefusesWhatIsNotOne) {
  // Both ways of writing an option are mixed here, --name=value and --name value, and the range
  // bounds use digits of both cases.
  const std::vector<std::string_view> good = {"mirror",      "--from",      "https://h.example/a/",
                                              "--mode=ntlm", "--parallel",  "4",
                                              "--ranges",    "000a0-000FF", "--retries=0"};
  const SyncCommand command = ParseSyncArguments(good);
  EXPECT_EQ(command.folder, "mirror");
  // The slash at the end of the given address is dropped, so that a path can be appended without
  // doubling it.
  EXPECT_EQ(command.options.base_url, "https://h.example/a");
  EXPECT_EQ(command.options.kind, MirrorKind::kNtlm);
  EXPECT_EQ(command.options.parallel, 4u);
  EXPECT_EQ(command.options.first, 0xA0u);
  EXPECT_EQ(command.options.last, 0xFFu);
  EXPECT_EQ(command.options.retries, 0u);
  // With only the folder and the source given, the run covers SHA-1 and all five-digit ranges, 0
  // to 0xFFFFF, which is 1048576 of them.
  const SyncCommand defaults =
      ParseSyncArguments(std::vector<std::string_view>{"m", "--from", "http://127.0.0.1:1"});
  EXPECT_EQ(defaults.options.kind, MirrorKind::kSha1);
  EXPECT_EQ(defaults.options.first, 0u);
  EXPECT_EQ(defaults.options.last, 0xFFFFFu);

  // Past the first few lines, which lack or repeat a folder or lack a source, each line is right
  // but for one thing. The numbers sit at the edges: 0 and 65 for --parallel, a range that runs
  // backwards, and a bound of four digits instead of five.
  const std::vector<std::vector<std::string_view>> bad = {
      {},
      {"m"},
      {"--from", "http://h"},
      {"m", "n", "--from", "http://h"},
      {"m", "--from", "ftp://h"},
      {"m", "--from", "http://"},
      {"m", "--from", "http://h/?mode=md5"},
      {"m", "--from", "http://h", "--mode", "md5"},
      {"m", "--from", "http://h", "--parallel", "0"},
      {"m", "--from", "http://h", "--parallel", "65"},
      {"m", "--from", "http://h", "--ranges", "000FF-00000"},
      {"m", "--from", "http://h", "--ranges", "0000-000FF"},
      {"m", "--from", "http://h", "--ranges", "00000"},
      {"m", "--from", "http://h", "--ranges", "0000G-000FF"},
      {"m", "--from", "http://h", "--retries"},
      {"m", "--from", "http://h", "--unknown", "1"},
  };
  for (const auto& arguments : bad) {
    // The last argument names the case in a failure message. The empty list needs its own name,
    // because back() on an empty vector is undefined.
    EXPECT_THROW(ParseSyncArguments(arguments), SyncUsageError)
        << (arguments.empty() ? "(none)" : std::string(arguments.back()));
  }
}

class RangeSyncTest : public ::testing::Test {
 protected:
  // The last range, itself included: 0 to 0xFF makes 256 ranges, enough to run requests in
  // parallel while a run stays short.
  static constexpr std::uint32_t kLast = 0xFF;

  // Gives each range 1 to 40 lines, so no range is empty, and keeps the same text in bodies_ for
  // the later comparison.
  void FillStandIn(std::size_t suffix_length) {
    for (std::uint32_t range = 0; range <= kLast; ++range) {
      bodies_[range] = RangeBody(random_, suffix_length, 1 + static_cast<int>(random_() % 40));
      stand_in_.SetRange(range, bodies_[range]);
    }
  }

  // Opens the mirror anew for each call, as a separate run of the command would, so a second call
  // depends on the files and tags the first one left in the folder. Two retries allow three
  // requests per range, and the delay of 1 ms keeps the failing cases quick.
  SyncSummary Sync(unsigned parallel = 8, MirrorKind kind = MirrorKind::kSha1,
                   const std::string& url = {}) {
    MirrorFolder folder(mirror_.string());
    SyncOptions options;
    options.base_url = url.empty() ? stand_in_.url() : url;
    options.kind = kind;
    options.parallel = parallel;
    options.last = kLast;
    options.retries = 2;
    options.retry_delay = std::chrono::milliseconds(1);
    return SyncRanges(folder, options, nullptr, nullptr);
  }

  std::string FileOf(std::uint32_t range) const {
    return ReadFileText(mirror_ / MirrorFolder::RangeFileName(range));
  }

  void ExpectTreeMatches() const {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mirror_)) {
      const std::string name = entry.path().filename().string();
      // Of the names that start with a dot only the file of tags is expected. A temporary file
      // left behind under another such name fails here.
      if (name.starts_with(".")) {
        EXPECT_EQ(name, ".etags");
        continue;
      }
      ++files;
    }
    // The loop below looks only at the ranges in bodies_, so a file too many would escape it;
    // comparing the numbers catches that.
    EXPECT_EQ(files, bodies_.size());
    for (const auto& [range, body] : bodies_) EXPECT_EQ(FileOf(range), body) << range;
  }

  // A fixed seed, so that a failing run can be repeated with the same bodies.
  std::mt19937 random_{22};
  RangeStandIn stand_in_{"sha1"};
  TemporaryFolder temporary_;
  // Has to stay below temporary_: members are initialised in the order of their declaration, and
  // this one reads the folder's path.
  std::filesystem::path mirror_ = temporary_.path() / "mirror";
  std::map<std::uint32_t, std::string> bodies_;
};

TEST_F(RangeSyncTest, ReproducesTheTreeAndFetchesOnlyWhatChanged) {
  FillStandIn(35);
  const SyncSummary first = Sync();
  EXPECT_EQ(first.fetched, kLast + 1);
  EXPECT_EQ(first.unchanged, 0u);
  EXPECT_EQ(first.failed, 0u);
  ExpectTreeMatches();

  // Takes in the first and the last range of the run, where a wrong bound would show.
  const std::uint32_t changed[] = {0x00, 0x17, 0x80, 0xFF};
  for (std::uint32_t range : changed) {
    bodies_[range] = RangeBody(random_, 35, 12);
    stand_in_.SetRange(range, bodies_[range]);
  }
  // A file that went missing is fetched whole, whatever tag was kept for it.
  std::filesystem::remove(mirror_ / MirrorFolder::RangeFileName(0x42));
  stand_in_.ResetCounts();
  const SyncSummary second = Sync(3);
  EXPECT_EQ(second.fetched, std::size(changed) + 1);
  EXPECT_EQ(second.unchanged, kLast + 1 - std::size(changed) - 1);
  EXPECT_EQ(second.failed, 0u);
  EXPECT_EQ(stand_in_.counts().full, static_cast<int>(std::size(changed) + 1));
  EXPECT_EQ(stand_in_.counts().unchanged, static_cast<int>(kLast + 1 - std::size(changed) - 1));
  ExpectTreeMatches();
}

// Each bad answer is tried again; when it stays bad the range is counted failed and its
// good file is kept, when it passes the new file is written.
TEST_F(RangeSyncTest, ABadAnswerIsRetriedThenFailedAndNeverReplacesGoodData) {
  FillStandIn(35);
  // Puts a good file and its tag in place for each range. Without them the loop could not show
  // that a bad answer leaves the old file alone.
  ASSERT_EQ(Sync().failed, 0u);
  const RangeStandIn::Fault faults[] = {
      RangeStandIn::Fault::kNotFound,  RangeStandIn::Fault::kServerError,
      RangeStandIn::Fault::kGarbage,   RangeStandIn::Fault::kCutBody,
      RangeStandIn::Fault::kOtherKind,
  };
  std::uint32_t range = 0x10;
  for (const RangeStandIn::Fault fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault));
    const std::string good = bodies_[range];
    stand_in_.SetRange(range, RangeBody(random_, 35, 5));
    stand_in_.SetFault(range, fault);
    // The first sync has already asked for this range, so the requests are counted afresh before
    // the three expected below.
    stand_in_.ResetCounts();
    const SyncSummary failing = Sync();
    EXPECT_EQ(failing.failed, 1u);
    EXPECT_EQ(failing.fetched, 0u);
    EXPECT_EQ(stand_in_.RequestsFor(range), 3) << "the first try and two retries";
    EXPECT_EQ(FileOf(range), good);

    // Replaces the lasting fault by a single one: the first request gets the bad answer, and the
    // first retry gets the new body.
    stand_in_.SetFault(range, fault, 1);
    const SyncSummary passing = Sync();
    EXPECT_EQ(passing.failed, 0u);
    EXPECT_EQ(passing.fetched, 1u);
    EXPECT_NE(FileOf(range), good);
    // The mirror now holds the new body of this range while bodies_ still has the old one, so the
    // next fault needs a range of its own. The five faults use 0x10 to 0x14.
    ++range;
  }
}

// The other kind: a mirror of NTLM ranges asks mode=ntlm and takes 27-digit lines only.
TEST_F(RangeSyncTest, AnNtlmMirrorAsksForNtlm) {
  RangeStandIn ntlm("ntlm");
  const std::string body = RangeBody(random_, 27, 9);
  ntlm.SetRange(0, body);
  MirrorFolder folder(mirror_.string());
  SyncOptions options;
  options.base_url = ntlm.url();
  options.kind = MirrorKind::kNtlm;
  // With the first range left at 0 this limits the run to a single range.
  options.last = 0;
  EXPECT_EQ(SyncRanges(folder, options, nullptr, nullptr).fetched, 1u);
  EXPECT_EQ(FileOf(0), body);
  // A SHA-1 mirror of the same service is refused (400) and writes nothing.
  std::filesystem::remove(mirror_ / MirrorFolder::RangeFileName(0));
  options.kind = MirrorKind::kSha1;
  options.retries = 0;
  EXPECT_EQ(SyncRanges(folder, options, nullptr, nullptr).failed, 1u);
  EXPECT_FALSE(std::filesystem::exists(mirror_ / MirrorFolder::RangeFileName(0)));
}

// Over HTTPS the service is verified: by the CA of --ca-file, else by the system's store,
// which does not know the test's CA.
TEST_F(RangeSyncTest, AnHttpsServiceIsVerified) {
  std::filesystem::create_directory(temporary_.path() / "tls");
  const testing::TestCertificates certificates =
      testing::MakeTestCertificates(temporary_.path() / "tls");
  RangeStandIn https("sha1", ReadFileText(certificates.server_cert),
                     ReadFileText(certificates.server_key));
  const std::string body = RangeBody(random_, 35, 4);
  https.SetRange(0, body);
  MirrorFolder folder(mirror_.string());
  SyncOptions options;
  options.base_url = https.url();
  options.last = 0;
  options.retries = 0;
  EXPECT_EQ(SyncRanges(folder, options, nullptr, nullptr).failed, 1u);
  EXPECT_FALSE(std::filesystem::exists(mirror_ / MirrorFolder::RangeFileName(0)));
  // The folder, the service and the other options stay as they were. That the same request now
  // succeeds shows that the run above failed for want of this CA.
  options.ca_file = certificates.ca;
  EXPECT_EQ(SyncRanges(folder, options, nullptr, nullptr).fetched, 1u);
  EXPECT_EQ(FileOf(0), body);
}

// How a body is framed: a length or a finished chunked body makes it whole; a body ended by
// closing the connection, or a chunked one without its last chunk, could be cut anywhere.
TEST_F(RangeSyncTest, OnlyAFramedBodyIsWhole) {
  const std::string lines = std::string(35, 'C') + ":4\r\n" + std::string(35, 'D') + ":5";
  char size[16];
  // A chunk states its size in hexadecimal: the two lines and the CR LF between them make 39 + 37
  // = 76 bytes, written as 4c.
  std::snprintf(size, sizeof size, "%zx", lines.size());
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nETag: \"c\"\r\n"
      "Connection: close\r\n\r\n" +
      std::string(size) + "\r\n" + lines + "\r\n0\r\n\r\n";
  struct Case {
    const char* name;
    std::string raw;
    bool whole;
  };
  // The unfinished chunked body lacks its final five characters, a 0 and two CR LF, but has all
  // its lines. The false length announces 76 + 9 = 85 bytes and sends 76. In both the lines
  // received are well formed, so only the framing can give them away.
  const Case cases[] = {
      {"with a length",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(lines.size()) +
           "\r\nConnection: close\r\n\r\n" + lines,
       true},
      {"finished chunked body", chunked, true},
      {"chunked without its last chunk", chunked.substr(0, chunked.size() - 5), false},
      {"ended by closing", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + lines, false},
      {"length longer than the body",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(lines.size() + 9) +
           "\r\nConnection: close\r\n\r\n" + lines,
       false},
      {"not HTTP", "garbage\r\n\r\n" + lines, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with no files or tags from the one before.
    std::filesystem::remove_all(mirror_);
    {
      // The block closes this folder before the run opens the same path again. The text it stores
      // is no range at all, so it cannot be mistaken for a fetched body.
      MirrorFolder folder(mirror_.string());
      folder.Replace(0, "good", "");
    }
    testsupport::ScriptedResponse response;
    response.raw = c.raw;
    testsupport::LoopbackHttpServer server(response);
    MirrorFolder folder(mirror_.string());
    SyncOptions options;
    options.base_url = "http://" + server.address();
    options.last = 0;
    options.retries = 1;
    options.retry_delay = std::chrono::milliseconds(1);
    const SyncSummary summary = SyncRanges(folder, options, nullptr, nullptr);
    EXPECT_EQ(summary.fetched, c.whole ? 1u : 0u);
    // An answer that is not whole has to leave the earlier file as it was, not merely be counted
    // as failed.
    EXPECT_EQ(FileOf(0), c.whole ? lines : "good");
  }
}

// The command: its final line, its exit status, and a clean stop on SIGTERM that keeps
// what was synced.
TEST_F(RangeSyncTest, TheCommandReportsItsCountsAndStopsCleanly) {
  FillStandIn(35);
  const std::string home = temporary_.path().string();
  const std::vector<std::string> arguments = {
      "sync",     mirror_.string(), "--from",        stand_in_.url(),
      "--ranges", "00000-000FF",    "--retry-delay", "1"};
  const testing::ProcessResult first = testing::RunServer(arguments, home);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_NE(first.out.find("256 ranges fetched, 0 unchanged, 0 failed"), std::string::npos)
      << first.out;
  ExpectTreeMatches();

  // This fault has no limit, so the retries of the next run cannot get past it.
  stand_in_.SetFault(0x20, RangeStandIn::Fault::kServerError);
  const testing::ProcessResult second = testing::RunServer(arguments, home);
  // A single failed range is enough for exit status 1, although the other 255 were confirmed.
  // Those 255 also show that the tags outlive the process that stored them.
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.out.find("0 ranges fetched, 255 unchanged, 1 failed"), std::string::npos)
      << second.out;
  EXPECT_NE(second.err.find("range 00020 failed: HTTP status 503"), std::string::npos)
      << second.err;

  // A service that never answers: the stop ends the run at once, with the files kept.
  testsupport::ScriptedResponse silent;
  silent.never_answer = true;
  testsupport::LoopbackHttpServer stalled(silent);
  testing::ChildProcess child({"sync", mirror_.string(), "--from", "http://" + stalled.address(),
                               "--ranges", "00000-000FF"},
                              home);
  ASSERT_TRUE(stalled.WaitForRequests(0, std::chrono::seconds(5)));
  // Waits up to 100 times 20 ms, about 2 seconds, for the child to connect, so that the signal
  // meets a run that is waiting for an answer.
  for (int i = 0; i < 100 && stalled.connection_count() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const testing::ProcessResult stopped = child.Stop(SIGTERM, std::chrono::seconds(5));
  EXPECT_EQ(stopped.exit_code, 1);
  EXPECT_NE(stopped.out.find("sync stopped: 0 ranges fetched"), std::string::npos) << stopped.out;
  // The stopped run used the same mirror, and range 0x20 kept its file through the failed run, so
  // the whole first tree must still be there.
  ExpectTreeMatches();
}

}  // namespace
}  // namespace checkpass::server
