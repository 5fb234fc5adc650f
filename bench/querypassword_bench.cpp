// QueryPassword through libcloudsdk.so against bare libcurl POSTs of the same body to the
// same loopback server, interleaved round by round. Prints the time of each and the ratios.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "querylib/cloud_scan.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/query_library.h"
#include "tests/support/test_environment.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char16_t kUid[] = u"0123456789abcdef-0";
constexpr char16_t kPid[] = u"checkpass";
constexpr char16_t kDigest[] = u"5f4dcc3b5aa765d61d8327deb882cf99";

// The body QueryPassword sends for the identity above.
std::string RequestBody() {
  const std::string digest = "5f4dcc3b5aa765d61d8327deb882cf99";
  return "{\n\"data\":{\n\"data\":[{\n\"md5\":\"" + digest +
         "\"\n}],\n\"type\":\"password\"\n},\n\"key\":\"" + digest +
         "\",\n\"pid\":\"checkpass\",\n\"type\":\"password\",\n\"uid\":\"0123456789abcdef-0\",\n"
         "\"ver\":\"2.0\"\n}";
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

struct Upload {
  const std::string* body;
  std::size_t position;
};

std::size_t HandOut(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const std::size_t take = std::min(size * count, upload->body->size() - upload->position);
  // A body handed to libcurl in pieces, not a string.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(buffer, upload->body->data() + upload->position, take);
  upload->position += take;
  return take;
}

// The peers: one POST with a fresh handle, the answer collected, the status read. The body
// goes either through a read callback, as the library must send it, or as POSTFIELDS.
bool BareCurlPost(const std::string& url, const std::string& body, bool read_callback) {
  CURL* handle = curl_easy_init();
  if (!handle) return false;
  std::string answer;
  Upload upload{&body, 0};
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, 5L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  if (read_callback) {
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &HandOut);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
  } else {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
  }
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  CURLcode result = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(handle);
  return result == CURLE_OK && status == 200 && !answer.empty();
}

bool SameRequest(const testsupport::RecordedRequest& a, const testsupport::RecordedRequest& b) {
  return a.method == b.method && a.target == b.target && a.version == b.version &&
         a.headers == b.headers && a.body == b.body;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  testsupport::IsolateTestEnvironment();
  // libcurl's one-time set-up is done here, so that no peer's first call carries it.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

  testsupport::QueryLibrary library(CLOUDSDK_LIBRARY_PATH);
  ICloudScanEx* object = library.object();
  if (!object) {
    std::fprintf(stderr, "%s: %s\n", CLOUDSDK_LIBRARY_PATH, library.error().c_str());
    return 1;
  }
  object->SetIdentity(kUid, kPid, kDigest);

  testsupport::LoopbackHttpServer server(
      testsupport::Respond(200, R"({"data":{"info":[{"report":{"trust":"yes"}}]}})"));
  const std::string address = server.address();
  const std::u16string wide_address(address.begin(), address.end());
  const std::string url = "http://" + address + "/cloud2";
  const std::string body = RequestBody();

  struct Peer {
    const char* name;
    std::function<bool()> run;
    std::vector<double> times;
    double total = 0;
  };
  Peer peers[] = {
      {"QueryPassword",
       [&] { return object->QueryPassword(wide_address.c_str(), kDigest, 0) == 0; },
       {},
       0},
      {"bare_curl", [&] { return BareCurlPost(url, body, true); }, {}, 0},
      {"bare_curl_postfields", [&] { return BareCurlPost(url, body, false); }, {}, 0},
  };
  constexpr int kPeers = sizeof peers / sizeof peers[0];

  for (int i = 0; i < 50; ++i)  // warm up every path
    for (Peer& peer : peers) peer.run();
  // A fair race: the peers' requests (line, headers, body) must be the same bytes. The
  // server serves one connection at a time, so the first three requests are one per peer.
  const std::vector<testsupport::RecordedRequest> sent = server.requests();
  for (int k = 1; k < kPeers; ++k) {
    if (!SameRequest(sent[0], sent[k])) {
      std::fprintf(stderr, "%s sends another request than %s\n", peers[k].name, peers[0].name);
      return 1;
    }
  }
  for (Peer& peer : peers) peer.times.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    // Rotate the order so that no peer always runs first on a freshly idle server.
    for (int k = 0; k < kPeers; ++k) {
      Peer& peer = peers[(i + k) % kPeers];
      const auto start = Clock::now();
      const bool ok = peer.run();
      const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      if (!ok) {
        std::fprintf(stderr, "round %d: %s failed\n", i, peer.name);
        return 1;
      }
      peer.times.push_back(micros);
      peer.total += micros;
    }
  }
  curl_global_cleanup();

  std::printf(
      "rounds: %d (after 50 warm-up rounds), loopback server %s, %zu-byte body, "
      "requests identical\n",
      rounds, address.c_str(), sent[0].body.size());
  for (const Peer& peer : peers)
    std::printf("%-22s mean %7.1f us, median %7.1f us\n", peer.name, peer.total / rounds,
                Median(peer.times));
  // The library must hand the body out through a read callback; the first peer does the
  // same, the second shows what that choice itself costs.
  std::printf("ratio querypassword/bare_curl = %.3f (goal: at most 1.10)\n",
              peers[0].total / peers[1].total);
  std::printf("ratio querypassword/bare_curl_postfields = %.3f\n", peers[0].total / peers[2].total);
  std::printf("ratio of medians querypassword/bare_curl = %.3f\n",
              Median(peers[0].times) / Median(peers[1].times));
  return 0;
}
