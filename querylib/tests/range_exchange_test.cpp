// The range exchange against a scripted loopback server: the request on the wire, what
// leaves the process, and the strict verdicts of every kind of answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "querylib/exchange/query_password.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/wide_text.h"

namespace querylib {
namespace {

using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;
using testsupport::Wide;

// MD5 of "password".
constexpr char16_t kDigest[] = u"5f933566e6a228758725650790720349";
// The last 27 digits of kDigest, in upper case: what remains once the prefix 5F4DC is taken off.
// An answer that carries this suffix with a count above zero lists the digest.
constexpr std::string_view kSuffix = "C3B5AA765D61D8327DEB882CF99";
// A suffix of the same 27 digits' length that matches none of the MD5 digests queried here, so its
// lines are well formed but never a hit.
constexpr std::string_view kOther = "0000000000000000000000000AB";

// Passing settings explicitly keeps a query independent of the environment. The range kind stays
// at its default, which the tests below see on the wire as mode=md5.
const QuerySettings kRange{QueryExchange::kRange, ""};

// One line of a range body, ended by CRLF: Line(kSuffix, 3) gives
// "C3B5AA765D61D8327DEB882CF99:3\r\n". A count of 0 makes it a padding line, which must not count
// as a hit.
std::string Line(std::string_view suffix, int count) {
  return std::string(suffix) + ":" + std::to_string(count) + "\r\n";
}

// The cast to unsigned char is needed because std::toupper is undefined for a negative value,
// which a plain char may hold.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Runs one query against the server's host text and returns the verdict: 1 for a listed digest, 0
// for an unlisted one, 2 when there is no usable answer. The digest goes in twice, once with the
// identity and once as the argument that is queried.
std::int32_t RangeQuery(const LoopbackHttpServer& server, const char16_t* digest = kDigest) {
  return RunPasswordQuery({u"0123456789abcdef-0", u"checkpass", digest}, Wide(server.address()),
                          digest, kRange);
}

TEST(RangeExchangeTest, RequestOnTheWire) {
  struct Case {
    std::string server;  // "" for the host text
    std::string target;
  };
  // The answer lists kDigest's suffix, so the verdict is 1 for whichever form of address is asked,
  // and a failed query shows up before the requests are compared.
  LoopbackHttpServer server(testsupport::Respond(200, Line(kSuffix, 3)));
  // The lower-case 5f4dc goes out in upper case. A slash at the end of the URL is dropped before
  // "/range/" is added, so no double slash appears, while a base path such as /leaks/v1 stays in
  // front.
  const Case cases[] = {
      {"", "/range/5F4DC?mode=md5"},
      {"http://" + server.address(), "/range/5F4DC?mode=md5"},
      {"http://" + server.address() + "/", "/range/5F4DC?mode=md5"},
      {"http://" + server.address() + "/leaks/v1/", "/leaks/v1/range/5F4DC?mode=md5"},
  };
  for (const Case& c : cases) {
    const std::u16string address = Wide(c.server.empty() ? server.address() : c.server);
    ASSERT_EQ(RunPasswordQuery({u"uid", u"checkpass", kDigest}, address, kDigest, kRange), 1);
  }
  const auto requests = server.requests();
  // The sizes must agree before the loop indexes cases by request. The queries ran one after
  // another, so request i belongs to case i.
  ASSERT_EQ(requests.size(), std::size(cases));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto& request = requests[i];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, cases[i].target);
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.Header("Host"), server.address());
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(request.Header("Add-Padding"), "true");
    // Together with the three checks above, this pins the exact header set: an added User-Agent,
    // for instance, would fail here.
    EXPECT_EQ(request.headers.size(), 3u);
    EXPECT_EQ(request.body, "");
  }
}

// A password's digest, the digest's last 27 digits and the identity never reach the wire;
// the five-digit prefix is all that does.
TEST(RangeExchangeTest, OnlyThePrefixLeavesTheProcess) {
  struct Password {
    std::string text;
    std::u16string digest;
  };
  // The third digest is in upper case, so the search below has to cope with either case of the
  // input.
  const Password passwords[] = {
      {"password", u"5f933566e6a228758725650790720349"},
      {"correct horse battery staple", u"9cc2ae8a1ba7a93da39b46fc1019c481"},
      {"123456", u"E10ADC3949BA59ABBE56E057F20F883E"},
  };
  // Neither line matches any of the three digests, so each query must end in 0, which also shows
  // that a whole exchange took place.
  LoopbackHttpServer server(testsupport::Respond(200, Line(kOther, 0) + Line(kOther, 2)));
  const std::u16string uid = u"a1b2c3d4-e5f6-0718";
  for (const Password& password : passwords) {
    EXPECT_EQ(RunPasswordQuery({uid, u"checkpass", password.digest}, Wide(server.address()),
                               password.digest.c_str(), kRange),
              0);
  }
  const std::string wire = server.received();
  // On an empty capture the absence checks below would all pass without proving anything.
  ASSERT_FALSE(wire.empty());
  // Looks for the text as given, in upper case and in lower case, since the query changes the case
  // of what it sends.
  const auto absent = [&](const std::string& secret) {
    for (const std::string& form : {secret, Upper(secret), Lower(secret)}) {
      EXPECT_EQ(wire.find(form), std::string::npos) << "on the wire: " << form;
    }
  };
  for (const Password& password : passwords) {
    const std::string digest = testsupport::Narrow(password.digest);
    absent(password.text);
    absent(digest);
    absent(digest.substr(5));
    // Not even a part of the suffix: its first eight digits.
    absent(digest.substr(5, 8));
    // The space after mode=md5 ends the request target, so nothing can have been appended to it
    // unnoticed.
    EXPECT_NE(wire.find("GET /range/" + Upper(digest.substr(0, 5)) + "?mode=md5 "),
              std::string::npos);
  }
  absent(testsupport::Narrow(uid));
  absent("checkpass");

  // The same capture does see the digest of the other exchange.
  LoopbackHttpServer digest_server(testsupport::Respond(200, "{}"));
  // A control for the checks above: the same kind of search does find a full digest when one is
  // sent. The verdict does not matter here and is dropped.
  RunPasswordQuery({uid, u"checkpass", kDigest}, Wide(digest_server.address()), kDigest,
                   QuerySettings{});
  EXPECT_NE(digest_server.received().find("5f933566e6a228758725650790720349"), std::string::npos);
}

// One scripted answer and the verdict it must lead to; the name labels a failure in the test's
// trace.
struct VerdictCase {
  const char* name;
  ScriptedResponse response;
  std::int32_t verdict;
};

ScriptedResponse Answer(int status, std::string body) {
  return testsupport::Respond(status, std::move(body));
}

// Builds the answers from two good bodies. In `listed` the hit stands between two other lines, so
// it is found neither as the first nor as the last one; `unlisted` would give 0 if it were
// accepted. Many of the bad answers carry one of these bodies, so that a check left out would show
// as a 1 or a 0 instead of 2.
std::vector<VerdictCase> VerdictCases() {
  const std::string listed = Line(kOther, 1) + Line(kSuffix, 42) + Line(kOther, 0);
  const std::string unlisted = Line(kOther, 1) + Line(kOther, 0);
  // Only status 200 may yield a verdict: a 404 is 2, not "not leaked", even with a well-formed
  // body. One malformed line voids the whole answer, although the hit stands before it.
  std::vector<VerdictCase> cases = {
      {"listed", Answer(200, listed), 1},
      {"not listed", Answer(200, unlisted), 0},
      {"empty range", Answer(200, ""), 0},
      {"listed as padding only", Answer(200, Line(kSuffix, 0)), 0},
      {"malformed body", Answer(200, listed + "oops\r\n"), 2},
      {"a digest answer", Answer(200, R"({"data":{"info":[{"report":{"trust":"yes"}}]}})"), 2},
      {"404", Answer(404, ""), 2},
      {"404 with a range body", Answer(404, unlisted), 2},
      {"500", Answer(500, unlisted), 2},
      {"204", Answer(204, ""), 2},
      {"304", Answer(304, ""), 2},
      {"answer over the size cap",
       Answer(200,
              [] {
                // Each line is 31 bytes, so the loop stops after 33826 lines at 1048606 bytes, 30
                // past 1 MiB. Every line is well formed padding, so without the cap the verdict
                // would be 0.
                std::string big;
                while (big.size() <= (1u << 20)) big += Line(kOther, 0);
                return big;
              }()),
       2},
  };
  // The body lists the digest, so reading the 302's own body as a range would give 1.
  ScriptedResponse redirect = Answer(302, listed);
  redirect.headers = {{"Location", "/range/5F4DC"}};
  cases.push_back({"redirect not followed", redirect, 2});

  // Announces 40 bytes more than the 62 it sends. What arrives ends at a line boundary and parses
  // well, so just the missing length tells that it is incomplete.
  ScriptedResponse cut_short = Answer(200, unlisted);
  cut_short.content_length_override = unlisted.size() + 40;
  cases.push_back({"body cut short", cut_short, 2});

  ScriptedResponse closed_at_once;
  closed_at_once.cut_after_bytes = 0;
  cases.push_back({"connection closed without an answer", closed_at_once, 2});

  // The raw text replaces the whole response. It has no status line, yet real range lines follow,
  // so a reader that took it all for a body would come upon the hit.
  ScriptedResponse not_http;
  not_http.raw = "garbage\r\n\r\n" + listed;
  cases.push_back({"answer that is not HTTP", not_http, 2});

  // Ended by the connection's close, a body cut at a line boundary looks whole: a listed
  // line dropped would turn "leaked" into "not leaked".
  ScriptedResponse until_close = Answer(200, listed);
  until_close.send_content_length = false;
  cases.push_back({"body ended by closing", until_close, 2});
  // The dangerous form of the case above: the lines received are whole and unlisted, so accepting
  // them would report 0 for a digest whose line may have been lost.
  ScriptedResponse cut_at_a_line = Answer(200, unlisted);
  cut_at_a_line.send_content_length = false;
  cases.push_back({"body ended by closing after an unlisted line", cut_at_a_line, 2});
  // Compare "empty range", which gives 0: the missing Content-Length alone turns the same empty
  // body into a 2.
  ScriptedResponse empty_until_close = Answer(200, "");
  empty_until_close.send_content_length = false;
  cases.push_back({"empty body ended by closing", empty_until_close, 2});
  // Has neither a length nor chunks, so the close is the one sign of its end, and that is not
  // enough.
  ScriptedResponse http10;
  http10.raw = "HTTP/1.0 200 OK\r\n\r\n" + unlisted;
  cases.push_back({"HTTP/1.0 body ended by closing", http10, 2});

  // Pieces of 11 bytes do not line up with lines of 31 or 32 bytes, so suffixes and counts arrive
  // split and have to be joined before they are parsed.
  ScriptedResponse slow = Answer(200, listed);
  slow.piece_size = 11;
  slow.pause_between_pieces = std::chrono::milliseconds(5);
  cases.push_back({"answer arriving slowly within the limit", slow, 1});

  ScriptedResponse chunked;
  // Chunk sizes are written in hexadecimal: the 62 bytes of `unlisted` become "3e" and the 94 of
  // `listed` become "5e".
  char size[16];
  std::snprintf(size, sizeof size, "%zx", unlisted.size());
  // The zero-size chunk marks the end of the body, so this answer is known to be whole without a
  // Content-Length and may give 0.
  chunked.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                std::string(size) + "\r\n" + unlisted + "\r\n0\r\n\r\n";
  cases.push_back({"chunked answer", chunked, 0});
  ScriptedResponse chunked_listed;
  // The buffer can be reused because the earlier raw text already holds its own copy of the size.
  std::snprintf(size, sizeof size, "%zx", listed.size());
  chunked_listed.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(size) +
                       "\r\n" + listed + "\r\n0\r\n\r\n";
  cases.push_back({"chunked answer, listed", chunked_listed, 1});

  // Takes off exactly the five bytes "0\r\n\r\n". The data chunk stays whole, so nothing but the
  // missing end marker makes the verdict 2.
  ScriptedResponse chunked_cut = chunked;
  chunked_cut.raw = chunked.raw->substr(0, chunked.raw->size() - 5);
  cases.push_back({"chunked answer without its last chunk", chunked_cut, 2});
  return cases;
}

TEST(RangeExchangeTest, VerdictOfEveryKindOfAnswer) {
  for (const VerdictCase& c : VerdictCases()) {
    SCOPED_TRACE(c.name);
    // A new server for each case, so that no scripted answer or connection carries over into the
    // next.
    LoopbackHttpServer server(c.response);
    EXPECT_EQ(RangeQuery(server), c.verdict);
  }
}

// What arrived before a stall is never taken for a range: the time limit makes it 2.
TEST(RangeExchangeTest, AnswerStalledAfterTheStatusLineGivesNoAnswer) {
  const std::string unlisted = Line(kOther, 1);
  // Promises 10 bytes more than it has and then keeps the connection open. Neither a close nor a
  // complete body can end the query, which leaves the time limit.
  ScriptedResponse stalled = Answer(200, unlisted);
  stalled.content_length_override = unlisted.size() + 10;
  stalled.stall_after_cut = true;
  LoopbackHttpServer server(stalled);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RangeQuery(server), 2);
  // The lower bound shows that the query really waited instead of failing at once for some other
  // reason. It also means this test takes at least four seconds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(RangeExchangeTest, NothingIsSentForADigestOrSettingItCannotUse) {
  LoopbackHttpServer server(Answer(200, ""));
  const std::u16string address = Wide(server.address());
  // A null digest has a result of its own, -1, apart from the 2 that unusable texts give.
  EXPECT_EQ(RunPasswordQuery({}, address, nullptr, kRange), -1);
  for (const char16_t* digest :
       {u"", u"5f4dc", u"5f4dcc3b5aa765d61d8327deb882cf9", u"5f933566e6a2287587256507907203490",
        u"5f4dcc3b5aa765d61d8327deb882cfzz", u"\u00e4f4dcc3b5aa765d61d8327deb882cf99"}) {
    EXPECT_EQ(RunPasswordQuery({}, address, digest, kRange), 2) << testsupport::Narrow(digest);
  }
  const QuerySettings unknown{QueryExchange::kUnknown, ""};
  EXPECT_EQ(RunPasswordQuery({}, address, kDigest, unknown), 2);
  EXPECT_EQ(RunPasswordQuery({}, u"ftp://" + address, kDigest, kRange), 2);
  EXPECT_EQ(RunPasswordQuery({}, u"http://" + address + u"/?x", kDigest, kRange), 2);
  // User information in any form would leave as an Authorization header.
  const QuerySettings digest_exchange{QueryExchange::kDigest, ""};
  // Both exchanges must refuse these, so the check cannot live in the range exchange alone.
  for (const std::u16string& server_text :
       {u"alice:secret@" + address, u"alice@" + address, u"http://alice:secret@" + address,
        u"https://alice@" + address + u"/base"}) {
    EXPECT_EQ(RunPasswordQuery({}, server_text, kDigest, kRange), 2);
    EXPECT_EQ(RunPasswordQuery({}, server_text, kDigest, digest_exchange), 2);
  }
  // Counts connections, not requests, so that even connecting without sending would fail. One
  // check at the end covers all the queries above.
  EXPECT_EQ(server.connection_count(), 0u);
}

// Each kind sends its name and its hash's first five digits, and matches the rest: SHA-1
// over 35 digits, NTLM and MD5 over 27, padded ranges and plain ones, with the count of a
// listed hash in the outcome. A range of another kind's shape is no answer.
TEST(RangeExchangeTest, EachKindAsksItsRangeAndGivesTheCount) {
  struct Kind {
    RangeKind kind;
    std::u16string digest;  // of "password"
    std::string target;
  };
  const Kind kinds[] = {
      {RangeKind::kMd5, kDigest, "/range/5F4DC?mode=md5"},
      {RangeKind::kSha1, u"5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8", "/range/5BAA6?mode=sha1"},
      {RangeKind::kNtlm, u"8846F7EAEE8FB117AD06BDD830B7586C", "/range/8846F?mode=ntlm"},
  };
  for (const Kind& k : kinds) {
    // 27 digits for MD5 and NTLM, 35 for SHA-1, whose digest has 40.
    const std::string suffix = Upper(testsupport::Narrow(k.digest).substr(5));
    const std::string other(suffix.size(), 'A');
    // A well-formed line of the other length: 27 digits where the kind expects 35, and 35 where it
    // expects 27.
    const std::string wrong_shape(suffix.size() == 35 ? 27 : 35, 'B');
    std::string padding;
    // Builds 900 distinct suffixes of the right length by replacing the last three digits with 100
    // to 999, each with a count of 0.
    for (int i = 0; i < 900; ++i)
      padding += Line(other.substr(0, other.size() - 3) + Upper(std::to_string(100 + i)), 0);
    // Hides the Answer function inside this loop, which is why the server below is given
    // testsupport::Respond directly.
    struct Answer {
      const char* name;
      std::string body;
      std::int32_t verdict;
      std::uint64_t count;
    };
    std::string padded_listed = padding;
    // The hit is in lower case, among 900 padding lines on each side: matching must ignore case
    // and must not stop at the padding.
    padded_listed += Line(Lower(suffix), 12);
    padded_listed += padding;
    const Answer answers[] = {
        {"listed", Line(other, 4) + Line(suffix, 37359), 1, 37359},
        {"listed, padded", padded_listed, 1, 12},
        {"listed, last line without its end", Line(other, 4) + suffix + ":9", 1, 9},
        {"not listed", Line(other, 4), 0, 0},
        {"not listed, padded", padding + Line(suffix, 0), 0, 0},
        {"another kind's range", Line(wrong_shape, 4), 2, 0},
    };
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(RangeModeName(k.kind)) + ": " + a.name);
      LoopbackHttpServer server(testsupport::Respond(200, a.body));
      QuerySettings settings = kRange;
      settings.range_kind = k.kind;
      QueryOutcome outcome;
      // A leftover value: the cases that expect 0 pass only if the query overwrites the count,
      // even when nothing is listed.
      outcome.count = 5;
      EXPECT_EQ(RunPasswordQuery({}, Wide(server.address()), k.digest.c_str(), settings, outcome),
                a.verdict);
      EXPECT_EQ(outcome.count, a.count);
      const auto requests = server.requests();
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].target, k.target);
      // The suffix is in upper case here, the case in which the prefix is sent.
      EXPECT_EQ(server.received().find(suffix.substr(0, 8)), std::string::npos);
    }
  }
}

// A digest of another kind's length, a kind the setting does not name, or a kind other than
// MD5 with the digest exchange (which knows only MD5): nothing is sent.
TEST(RangeExchangeTest, NothingIsSentForAKindItCannotAsk) {
  LoopbackHttpServer server(Answer(200, ""));
  const std::u16string address = Wide(server.address());
  const std::u16string sha1 = u"5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8";
  struct Case {
    QueryExchange exchange;
    std::optional<RangeKind> kind;
    std::u16string digest;
    QueryFailure failure;
  };
  // A digest of the wrong length gives 2 without a failure, while a bad setting is reported as
  // kFailureSetting. The last case matters because an NTLM hash is as long as an MD5 one, so
  // length cannot tell them apart and the kind itself must be checked.
  const Case cases[] = {
      {QueryExchange::kRange, RangeKind::kSha1, kDigest, kFailureNone},
      {QueryExchange::kRange, RangeKind::kMd5, sha1, kFailureNone},
      {QueryExchange::kRange, RangeKind::kNtlm, sha1, kFailureNone},
      {QueryExchange::kRange, std::nullopt, kDigest, kFailureSetting},
      {QueryExchange::kDigest, std::nullopt, kDigest, kFailureSetting},
      {QueryExchange::kDigest, RangeKind::kSha1, sha1, kFailureSetting},
      {QueryExchange::kDigest, RangeKind::kNtlm, kDigest, kFailureSetting},
  };
  for (const Case& c : cases) {
    QueryOutcome outcome;
    EXPECT_EQ(RunPasswordQuery({}, address, c.digest.c_str(), QuerySettings{c.exchange, "", c.kind},
                               outcome),
              2);
    EXPECT_EQ(outcome.failure, c.failure);
  }
  EXPECT_EQ(server.connection_count(), 0u);
}

TEST(RangeExchangeTest, TheKindComesFromTheEnvironment) {
  LoopbackHttpServer server(Answer(200, ""));
  const std::u16string address = Wide(server.address());
  testsupport::ScopedEnvironment environment;
  // Fixes the exchange, so that the range mode is the one setting that varies.
  environment.Set("CHECKPASS_QUERY", "range");
  struct Case {
    std::optional<std::string> value;
    std::string target;  // "" when nothing may be sent
  };
  // Unset and empty both mean MD5, and case is ignored. "sha1" sends nothing for this 32-digit
  // digest, as SHA-1 takes 40; the two names after it must not fall back to MD5.
  const Case cases[] = {
      {std::nullopt, "/range/5F4DC?mode=md5"},
      {"", "/range/5F4DC?mode=md5"},
      {"MD5", "/range/5F4DC?mode=md5"},
      {"ntlm", "/range/5F4DC?mode=ntlm"},
      {"NTLM", "/range/5F4DC?mode=ntlm"},
      {"sha1", ""},
      {"sha-1", ""},
      {"md4", ""},
  };
  for (const Case& c : cases) {
    environment.Set("CHECKPASS_RANGE_MODE", c.value);
    // The server is shared by the cases, so each one is judged by how many requests it adds.
    const std::size_t before = server.requests().size();
    RunPasswordQuery({}, address, kDigest);
    const auto requests = server.requests();
    if (c.target.empty()) {
      EXPECT_EQ(requests.size(), before) << *c.value;
    } else {
      ASSERT_EQ(requests.size(), before + 1) << c.value.value_or("(unset)");
      EXPECT_EQ(requests.back().target, c.target) << c.value.value_or("(unset)");
    }
  }
}

// Unset, the server text chooses: a URL takes the range exchange, a host text keeps the
// digest exchange; CHECKPASS_QUERY overrides either.
TEST(RangeExchangeTest, TheLibraryReadsItsSettingsFromTheEnvironment) {
  LoopbackHttpServer server(Answer(200, Line(kSuffix, 1)));
  const std::u16string host = Wide(server.address());
  const std::u16string url = u"http://" + host;
  testsupport::ScopedEnvironment environment;
  struct Case {
    std::optional<std::string> value;
    std::string host_method;  // "" when nothing may be sent
    std::string url_method;
  };
  // An empty value acts like an unset one. Anything else that is not an exact name, even "range "
  // with its space, stops the query instead of choosing a default.
  const Case cases[] = {
      {"range", "GET", "GET"}, {"RANGE", "GET", "GET"},       {"digest", "POST", "POST"},
      {"", "POST", "GET"},     {std::nullopt, "POST", "GET"}, {"ranges", "", ""},
      {"range ", "", ""},      {"k-anonymity", "", ""},
  };
  for (const Case& c : cases) {
    environment.Set("CHECKPASS_QUERY", c.value);
    // The first element spells out std::pair so that the list's type can be deduced; the bare
    // braces after it then convert to that type.
    for (const auto& [address, method] : {std::pair{host, c.host_method}, {url, c.url_method}}) {
      const std::string label = c.value.value_or("(unset)") + " " + testsupport::Narrow(address);
      const std::size_t before = server.requests().size();
      const std::int32_t verdict = RunPasswordQuery({}, address, kDigest);
      const auto requests = server.requests();
      if (method.empty()) {
        EXPECT_EQ(verdict, 2) << label;
        EXPECT_EQ(requests.size(), before) << label;
      } else {
        // The verdict is not checked here: the scripted body is a range, which is no fitting
        // answer for the digest exchange.
        ASSERT_EQ(requests.size(), before + 1) << label;
        EXPECT_EQ(requests.back().method, method) << label;
      }
    }
  }
}

// Each way a range query fails is told apart, with a reason that names the service but
// never the part of the digest that was sent; a good answer passes on the list size.
TEST(RangeExchangeTest, OutcomesTellFailuresApart) {
  ScriptedResponse sized = Answer(200, Line(kOther, 2));
  sized.headers.emplace_back("Checkpass-List-Size", "3558");
  // Lists the digest but promises 10 bytes more than it sends, so the hit must not be reported.
  ScriptedResponse cut = Answer(200, Line(kOther, 2) + Line(kSuffix, 4));
  cut.content_length_override = cut.body.size() + 10;
  struct Case {
    const char* name;
    std::optional<ScriptedResponse> response;  // none: nothing listens
    QueryVerdict verdict;
    QueryFailure failure;
    std::uint64_t list_size;
  };
  const Case cases[] = {
      {"a sized answer", sized, kVerdictNotLeaked, kFailureNone, 3558},
      {"no list size", Answer(200, ""), kVerdictNotLeaked, kFailureNone, 0},
      {"status 500", Answer(500, ""), kVerdictNoAnswer, kFailureUnusableAnswer, 0},
      {"a malformed body", Answer(200, "hello\n"), kVerdictNoAnswer, kFailureUnusableAnswer, 0},
      {"a cut answer", cut, kVerdictNoAnswer, kFailureUnusableAnswer, 0},
      {"nothing listens", std::nullopt, kVerdictNoAnswer, kFailureUnreachable, 0},
  };
  for (const Case& c : cases) {
    std::optional<LoopbackHttpServer> server;
    // Starts with a port where nothing listens; a case with a response replaces it with the
    // address of its own server.
    std::string address = "127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort());
    if (c.response) {
      server.emplace(*c.response);
      address = server->address();
    }
    QueryOutcome outcome;
    EXPECT_EQ(RunPasswordQuery({}, Wide("http://" + address + "/base"), kDigest, kRange, outcome),
              c.verdict)
        << c.name;
    EXPECT_EQ(outcome.failure, c.failure) << c.name;
    EXPECT_EQ(outcome.list_size, c.list_size) << c.name;
    if (c.failure == kFailureNone) continue;
    // The whole base, path included, must be in the reason, so that a reader can tell which
    // service failed.
    EXPECT_NE(outcome.reason.find("http://" + address + "/base"), std::string::npos)
        << c.name << ": " << outcome.reason;
    // Upper-casing the reason first finds the prefix in either case.
    EXPECT_EQ(Upper(outcome.reason).find("5F4DC"), std::string::npos) << outcome.reason;
  }
  QueryOutcome outcome;
  EXPECT_EQ(RunPasswordQuery({}, u"http://user@127.0.0.1:1", kDigest, kRange, outcome),
            kVerdictNoAnswer);
  EXPECT_EQ(outcome.failure, kFailureSetting);
  // rfind with position 0 tests for a beginning: a setting failure opens with the variable to
  // correct, not with a service.
  EXPECT_EQ(outcome.reason.rfind("CHECKPASS_SERVER", 0), 0u) << outcome.reason;
  EXPECT_EQ(
      RunPasswordQuery({}, u"http://127.0.0.1:1", kDigest, {QueryExchange::kUnknown, ""}, outcome),
      kVerdictNoAnswer);
  EXPECT_EQ(outcome.failure, kFailureSetting);
  EXPECT_EQ(outcome.reason.rfind("CHECKPASS_QUERY", 0), 0u) << outcome.reason;
}

}  // namespace
}  // namespace querylib
