// The service's handler called directly, without a socket: routes and refusals, the range
// answers with their padding and caching headers, and the client's own verdict of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "store/leak_sources.h"
#include "store/range_padding.h"
#include "querylib/exchange/answer_verdict.h"
#include "http/request_handler.h"
#include "test_support.h"

namespace checkpass::server {
namespace {

using testing::Md5Hex;
using testing::QueryBody;

// Two digests of range ABCDE (one with a count, given in lower case), one of the next range.
constexpr std::string_view kCounted = "abcde0123456789abcdef0123456789a";
// Has no count in the list, which stands for a count of 1, as the second line of kRangeBody shows.
constexpr std::string_view kPlain = "ABCDEFFFFFFFFFFFFFFFFFFFFFFFFFF0";
// Lies directly after ABCDE, so an answer that read past the end of its range would show this
// digest.
constexpr std::string_view kNextRange = "ABCDF00000000000000000000000000F";
// Suffixes come out in upper case and ascending order, whatever the case and order of the list,
// and the last line ends with CR LF too.
constexpr std::string_view kRangeBody =
    "0123456789ABCDEF0123456789A:5\r\n"
    "FFFFFFFFFFFFFFFFFFFFFFFFFF0:1\r\n";

// The temporary folder and its file are gone when this returns, so the set must hold by then all
// that it needs from the list.
std::shared_ptr<const LeakSet> LeaksOf(const std::string& list) {
  const testing::TemporaryFolder folder;
  LeakSet leaks;
  leaks.Add(ReadTextLeakLists({folder.WriteFile("leaks.lst", list)}));
  return std::make_shared<const LeakSet>(std::move(leaks));
}

// Five entries: two passwords in clear, found later by their MD5 digests, and three digests given
// as such. The 5 expected in Checkpass-List-Size comes from here, so adding an entry changes those
// checks as well.
std::string TestList() {
  return "letmein\ncorrect horse\n" + std::string(kCounted) + ":5\n" + std::string(kPlain) + "\n" +
         std::string(kNextRange) + ":2\n";
}

class RequestHandlerTest : public ::testing::Test {
 protected:
  ServiceReply Call(std::string_view method, std::string_view path,
                    std::vector<std::pair<std::string, std::string>> headers = {},
                    std::string_view body = "") const {
    // A named variable, so that the headers outlive the call to Handle, which gets them as part of
    // the request.
    const HeaderList list(std::move(headers));
    return handler_.Handle({method, path, list}, body);
  }
  ServiceReply Range(std::string_view prefix,
                     std::vector<std::pair<std::string, std::string>> headers = {}) const {
    return Call("GET", "/range/" + std::string(prefix), std::move(headers));
  }

  // Has to stay above handler_, which is built from it; members are initialised in the order of
  // their declaration.
  LeakStore store_{LeaksOf(TestList())};
  RequestHandler handler_{store_, RequestHandlerOptions{}};
};

// A header that is missing and one that is empty both give an empty text, so a check against ""
// does not tell them apart.
std::string HeaderOf(const ServiceReply& reply, std::string_view name) {
  const std::string* value = reply.Header(name);
  return value ? *value : "";
}

TEST_F(RequestHandlerTest, RoutesAndRefusals) {
  const std::string good = QueryBody(Md5Hex("letmein"));
  using Headers = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string method;
    std::string path;
    Headers headers;
    std::string body;
    unsigned status;
    std::string allow;  // the Allow header of a 405
  };
  // Among the bad prefixes are -ABCD, a space before ABCD, and 0x123: all have five characters,
  // and a lenient number parser such as strtoul would take them. The one with a NUL needs its
  // length of 12 spelled out, or the text would end before it. An announced Content-Length is
  // refused even with no body, also when it is too large for 64 bits, and a long body is refused
  // without that header.
  const Case cases[] = {
      {"POST", "/cloud2", {}, good, 200, ""},
      {"GET", "/cloud2", {}, "", 405, "POST"},
      {"HEAD", "/cloud2", {}, "", 405, "POST"},
      {"GET", "/range/ABCDE", {}, "", 200, ""},
      {"GET", "/range/abcde", {}, "", 200, ""},
      {"GET", "/range/aBcDe", {}, "", 200, ""},
      {"HEAD", "/range/ABCDE", {}, "", 200, ""},
      {"POST", "/range/ABCDE", {}, good, 405, "GET, HEAD, OPTIONS"},
      {"DELETE", "/range/ABCDE", {}, "", 405, "GET, HEAD, OPTIONS"},
      {"GET", "/range/ABCD", {}, "", 400, ""},
      {"GET", "/range/ABCDEF", {}, "", 400, ""},
      {"GET", "/range/", {}, "", 400, ""},
      {"GET", "/range/ABCDG", {}, "", 400, ""},
      {"GET", "/range/ABCDE/", {}, "", 400, ""},
      {"GET", "/range/ABCDE/x", {}, "", 400, ""},
      {"GET", "/range/-ABCD", {}, "", 400, ""},
      {"GET", "/range/ ABCD", {}, "", 400, ""},
      {"GET", "/range/0x123", {}, "", 400, ""},
      {"GET", std::string("/range/ABCD\0", 12), {}, "", 400, ""},
      {"GET", "/range/" + std::string(kCounted), {}, "", 400, ""},
      {"GET", "/range/" + std::string(100000, 'A'), {}, "", 400, ""},
      {"GET", "/range", {}, "", 404, ""},
      {"GET", "/ranges/ABCDE", {}, "", 404, ""},
      {"GET", "/RANGE/ABCDE", {}, "", 404, ""},
      {"GET", "/", {}, "", 404, ""},
      {"POST", "/cloud2/", {}, good, 404, ""},
      {"POST", "/cloud2", {{"Content-Length", "70000"}}, "", 413, ""},
      {"POST", "/cloud2", {{"Content-Length", "99999999999999999999999"}}, "", 413, ""},
      {"GET", "/range/ABCDE", {{"Content-Length", "1000000000"}}, "", 413, ""},
      {"POST", "/cloud2", {}, good + std::string(70000, ' '), 413, ""},
      {"POST", "/cloud2", {}, "", 400, ""},
      {"POST", "/cloud2", {}, QueryBody("ABCDE"), 400, ""},
      {"POST", "/cloud2", {}, good + "\xff", 400, ""},
  };
  for (const Case& c : cases) {
    const ServiceReply reply = Call(c.method, c.path, c.headers, c.body);
    // Only the first 40 characters of the path are printed, since one case has a path of over
    // 100000.
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path.substr(0, 40);
    EXPECT_EQ(HeaderOf(reply, "Allow"), c.allow) << c.path.substr(0, 40);
    EXPECT_FALSE(HeaderOf(reply, "Content-Type").empty()) << c.path.substr(0, 40);
    if (c.status >= 400) {
      // A refusal must not repeat what was asked: neither a piece of the prefix nor the digest may
      // turn up in its text.
      EXPECT_EQ(reply.body.find("ABCD"), std::string::npos) << reply.body;
      EXPECT_EQ(reply.body.find(Md5Hex("letmein")), std::string::npos) << reply.body;
    }
  }
}

TEST_F(RequestHandlerTest, RangeLinesAreTheListedSuffixesWithTheirCounts) {
  const ServiceReply reply = Range("ABCDE");
  ASSERT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, kRangeBody);
  EXPECT_EQ(HeaderOf(reply, "Content-Type"), "text/plain");
  EXPECT_EQ(HeaderOf(reply, "Cache-Control"), "public, max-age=86400");
  EXPECT_EQ(HeaderOf(reply, "Vary"), "Add-Padding");
  // Counts the digests of the whole list, 5, and not the 2 of this range.
  EXPECT_EQ(HeaderOf(reply, "Checkpass-List-Size"), "5");
  EXPECT_EQ(HeaderOf(Range("ABCDD"), "Checkpass-List-Size"), "5") << "an empty range too";
  const std::string tag = HeaderOf(reply, "ETag");
  // Sixteen characters between two quotation marks.
  EXPECT_EQ(tag.size(), 18u);
  EXPECT_TRUE(tag.starts_with('"') && tag.ends_with('"')) << tag;

  EXPECT_EQ(Range("abcde").body, kRangeBody);
  EXPECT_EQ(Range("ABCDF").body, "00000000000000000000000000F:2\r\n");
  EXPECT_EQ(Range("ABCDD").body, "");
  // A range with no listed digest is still a good answer with an empty body; it is not a 404.
  EXPECT_EQ(Range("ABCDD").status, 200u);
  // Every range of the list, and an empty one, is a well-formed answer for the client.
  for (const std::string password : {"letmein", "correct horse", "not listed"}) {
    const std::string digest = Md5Hex(password);
    // The first 5 digits of the digest choose the range and the other 27 are looked up in the
    // answer, so the full digest is never part of the request.
    const ServiceReply answer = Range(digest.substr(0, 5));
    EXPECT_EQ(querylib::RangeAnswerVerdict(answer.body, digest.substr(5)),
              password == "not listed" ? 0 : 1)
        << password;
  }
  // The suffix of kCounted is in lower case while the answer's lines are in upper case, so this
  // also checks that the verdict ignores case.
  for (const std::string_view digest : {kCounted, kPlain, kNextRange}) {
    const ServiceReply answer = Range(digest.substr(0, 5));
    EXPECT_EQ(querylib::RangeAnswerVerdict(answer.body, digest.substr(5)), 1) << digest;
  }
  // Differs from kCounted in its last digit only, B instead of A, so a comparison that stopped
  // short of the full suffix would report it as listed.
  const std::string near_miss = "ABCDE0123456789ABCDEF0123456789B";
  EXPECT_EQ(querylib::RangeAnswerVerdict(Range("ABCDE").body, near_miss.substr(5)), 0);
}

TEST_F(RequestHandlerTest, DigestAnswersGiveTheClientsVerdicts) {
  for (const std::string password : {"letmein", "correct horse", "not listed"}) {
    const ServiceReply reply = Call("POST", "/cloud2", {}, QueryBody(Md5Hex(password)));
    ASSERT_EQ(reply.status, 200u);
    EXPECT_EQ(HeaderOf(reply, "Content-Type"), "application/json");
    EXPECT_EQ(HeaderOf(reply, "Checkpass-List-Size"), "5");
    // The verdict is 1 for a listed digest and 0 for one that is not, the same values as for a
    // range answer.
    EXPECT_EQ(querylib::DigestAnswerVerdict(reply.body), password == "not listed" ? 0 : 1);
  }
}

// Lines of a padded answer: each SUFFIX:COUNT with CR LF, in a set of lines.
std::vector<std::string> LinesOf(const std::string& body) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < body.size()) {
    const std::size_t end = body.find("\r\n", start);
    // A last line without CR LF ends the loop with start before the end of the body, and the check
    // below then fails. An empty body gives no lines and passes.
    if (end == std::string::npos) break;
    lines.push_back(body.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, body.size()) << "the body does not end with CR LF";
  return lines;
}

TEST_F(RequestHandlerTest, PaddingHidesHowManyDigestsARangeHolds) {
  std::set<std::size_t> sizes;
  for (const std::string prefix : {"ABCDE", "ABCDD", "ABCDF", "00000", "FFFFF"}) {
    for (int i = 0; i < 10; ++i) {
      const ServiceReply reply = Range(prefix, {{"Add-Padding", "true"}});
      ASSERT_EQ(reply.status, 200u);
      const std::vector<std::string> lines = LinesOf(reply.body);
      // The shortest and longest padded body in bytes, for lines with suffixes of 27 digits.
      const PaddedLengths span = PaddedLengthSpan(27);
      ASSERT_GE(reply.body.size(), span.least) << prefix;
      ASSERT_LE(reply.body.size(), span.most) << prefix;
      sizes.insert(reply.body.size());
      std::size_t listed = 0;
      for (const std::string& line : lines) {
        // The first character that is no upper-case hexadecimal digit has to be the colon at index
        // 27, so padding lines have suffixes of the same length as real ones.
        ASSERT_EQ(line.find_first_not_of("0123456789ABCDEF"), 27u) << line;
        // The count starts at index 28. One made of zeros only marks a padding line; any other
        // character there means a listed digest. A line ending in :5 is counted, one ending in :0
        // is not.
        if (line.find_first_not_of('0', 28) != std::string::npos) ++listed;
      }
      // Holds for real and padding lines together, so that the place of a line does not tell which
      // kind it is.
      EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << prefix;
      EXPECT_EQ(listed, prefix == "ABCDE" ? 2u : prefix == "ABCDF" ? 1u : 0u);
      if (prefix == "ABCDE") {
        for (const std::string& line : LinesOf(std::string(kRangeBody))) {
          EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        }
        EXPECT_EQ(querylib::RangeAnswerVerdict(reply.body, kCounted.substr(5)), 1);
      }
      // Only the unpadded answer is marked public for shared caches.
      EXPECT_EQ(HeaderOf(reply, "Cache-Control"), "private, max-age=86400");
      // Two padded answers of one range differ in their bytes, so they carry the plain answer's
      // tag in its weak form: same content, not the same bytes.
      EXPECT_EQ(HeaderOf(reply, "ETag"), "W/" + HeaderOf(Range(prefix), "ETag"));
      EXPECT_EQ(HeaderOf(reply, "Vary"), "Add-Padding");
    }
  }
  // Random lengths: fifty answers of the same few sizes would mean no padding at all.
  EXPECT_GT(sizes.size(), 10u);
  // The value is compared without regard to case.
  for (const std::string value : {"TRUE", "True"}) {
    EXPECT_GE(Range("ABCDE", {{"Add-Padding", value}}).body.size(), PaddedLengthSpan(27).least)
        << value;
  }
  // Only the single word true asks for padding. Anything else, a repeated value included, gets the
  // plain answer and not an error.
  for (const std::string& value :
       {std::string("false"), std::string("yes"), std::string("1"), std::string(),
        std::string("true, true"), std::string(100000, 't')}) {
    EXPECT_EQ(Range("ABCDE", {{"Add-Padding", value}}).body, kRangeBody) << value.substr(0, 10);
  }
}

// A range longer than the padded lengths is still padded, to a length above its own.
TEST(RequestHandler, ALargeRangeIsPaddedAboveItsOwnLength) {
  std::string list;
  for (int i = 0; i < 1400; ++i) {
    char digest[33];
    // Five fixed digits and i written with 27 make 32 characters, and the array has one more for
    // the closing NUL. Since i grows, the digests are all different and all fall into range 12345.
    std::snprintf(digest, sizeof digest, "12345%027x", i);
    list += std::string(digest) + "\n";
  }
  const LeakStore store(LeaksOf(list));
  const RequestHandler handler(store, {});
  const HeaderList padding(
      std::vector<std::pair<std::string, std::string>>{{"Add-Padding", "true"}});
  const ServiceReply reply = handler.Handle({"GET", "/range/12345", padding}, "");
  const std::vector<std::string> lines = LinesOf(reply.body);
  // The 1400 listed digests must be joined by at least two padding lines.
  EXPECT_GE(lines.size(), 1402u);
  // The listed digests have no count in the list and so show 1, while padding shows 0; none may be
  // lost or doubled.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.ends_with(":1"); }),
            1400);
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
}

TEST_F(RequestHandlerTest, EntityTagsRevalidate) {
  const std::string tag = HeaderOf(Range("ABCDE"), "ETag");
  const std::string other = HeaderOf(Range("ABCDF"), "ETag");
  EXPECT_NE(tag, other);
  EXPECT_NE(tag, HeaderOf(Range("ABCDD"), "ETag"));
  // Both ranges are empty, yet their tags differ, so a tag depends on which range it is and not
  // only on its lines.
  EXPECT_NE(HeaderOf(Range("ABCDD"), "ETag"), HeaderOf(Range("ABCDC"), "ETag"));
  // A match counts in weak form, anywhere in a list, and with a space after it. The tag without
  // its quotation marks is 16 bare characters and does not match. The long run of commas holds no
  // tag at all and must simply lead to a full answer.
  const std::pair<std::string, unsigned> cases[] = {
      {tag, 304},
      {"W/" + tag, 304},
      {other + ", " + tag, 304},
      {other + ",W/" + tag + " ", 304},
      {"*", 304},
      {other, 200},
      {"\"0000000000000000\"", 200},
      {tag.substr(1, 16), 200},
      {"", 200},
      {std::string(100000, ','), 200},
  };
  for (const auto& [none_match, status] : cases) {
    // Padding must not change the outcome: the same If-None-Match gives the same status with and
    // without it, though the returned tag is weak in one case and strong in the other.
    for (const bool padded : {false, true}) {
      std::vector<std::pair<std::string, std::string>> headers{{"If-None-Match", none_match}};
      if (padded) headers.emplace_back("Add-Padding", "true");
      const ServiceReply reply = Range("ABCDE", headers);
      EXPECT_EQ(reply.status, status) << none_match.substr(0, 40);
      EXPECT_EQ(HeaderOf(reply, "ETag"), padded ? "W/" + tag : tag);
      // A 304 has to carry the caching headers too, so that a cache can renew the answer it holds.
      EXPECT_FALSE(HeaderOf(reply, "Cache-Control").empty());
      if (status == 304) {
        EXPECT_EQ(reply.body, "");
      }
    }
  }
}

// A tag depends on the range's digests and counts, not on the service that holds them.
TEST(RequestHandler, EntityTagsFollowTheRangesContents) {
  // Builds a new store and handler for each call, so equal tags cannot come from anything a
  // handler remembers. The tag is returned as a copy, because all of them are gone afterwards.
  const auto tag_of = [](const std::string& list, std::string_view prefix) {
    const LeakStore store(LeaksOf(list));
    const RequestHandler handler(store, {});
    const HeaderList none;
    return HeaderOf(handler.Handle({"GET", "/range/" + std::string(prefix), none}, ""), "ETag");
  };
  const std::string list = TestList();
  EXPECT_EQ(tag_of(list, "ABCDE"), tag_of(list, "ABCDE"));
  // The line put in front is a comment of the list and adds no digest.
  EXPECT_EQ(tag_of(list, "ABCDE"), tag_of("#!comment: another copy\n" + list, "ABCDE"));
  // Another range changed: this one keeps its tag.
  EXPECT_EQ(tag_of(list, "ABCDE"), tag_of(list + "ABCDF11111111111111111111111111F\n", "ABCDE"));
  // A count or a digest of the range changed.
  EXPECT_NE(tag_of(list, "ABCDE"), tag_of(list + std::string(kPlain) + "\n", "ABCDE"));
  // This adds a digest to the range, whereas the check above repeats kPlain, which is already
  // listed and so changes its count alone.
  EXPECT_NE(tag_of(list, "ABCDE"), tag_of(list + "ABCDE11111111111111111111111111F\n", "ABCDE"));
}

TEST_F(RequestHandlerTest, RequestsAfterAReplacementSeeTheNewSet) {
  // Taken before the replacement; this shared pointer keeps the old set alive after the store has
  // let go of it.
  const std::shared_ptr<const LeakSet> before = store_.Snapshot();
  EXPECT_EQ(Range("ABCDE").body, kRangeBody);
  // Replaces the whole set and adds nothing to the old one, so letmein is no longer listed
  // afterwards. The handler stays the same object and has to pick up the new set by itself.
  store_.Replace(LeaksOf("ABCDE22222222222222222222222222F:9\n"));
  EXPECT_EQ(Range("ABCDE").body, "22222222222222222222222222F:9\r\n");
  EXPECT_EQ(
      querylib::DigestAnswerVerdict(Call("POST", "/cloud2", {}, QueryBody(Md5Hex("letmein"))).body),
      0);
  // Whoever still holds the old set can go on reading it.
  std::vector<RangeEntry> entries;
  // Here the range is given as a number, so the prefix ABCDE becomes 0xABCDE. The two entries
  // expected are kCounted and kPlain from the old list.
  before->CollectRange(DigestKind::kMd5, 0xABCDE, entries);
  EXPECT_EQ(entries.size(), 2u);
}

}  // namespace
}  // namespace checkpass::server
