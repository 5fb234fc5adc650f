// The first query of a run in process, against a warm query: the time of the first
// QueryPassword through libcloudsdk.so (which loads libcurl at its first transfer) minus the
// median of the ones after it, in a fresh process each round, to a loopback server. Two
// kinds of run, interleaved: "cold", as a run that queries without typing first, and
// "preloaded", where the HTTP client was loaded in the background while the password was
// typed (modelled by 50 ms between the preload and the query). This program does not link
// libcurl, so each child starts without it. Prints the medians (goal: the preloaded first
// query at most 1.5 ms above a warm one).
//   first_query_bench [ROUNDS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <querylib/http_client_preload.h>

#include "querylib/cloud_scan.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/query_library.h"
#include "tests/support/test_environment.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char16_t kDigest[] = u"5f4dcc3b5aa765d61d8327deb882cf99";
constexpr int kWarmQueries = 5;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One run: prints "first_us=F warm_us=W".
int Child(const std::string& mode, const std::string& address) {
  const std::u16string server(address.begin(), address.end());
  if (mode == "preloaded") {
    querylib::PreloadHttpClientInBackground();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  testsupport::QueryLibrary library(CLOUDSDK_LIBRARY_PATH);
  if (!library.object()) {
    std::fprintf(stderr, "%s: %s\n", CLOUDSDK_LIBRARY_PATH, library.error().c_str());
    return 1;
  }
  auto timed = [&] {
    const auto start = Clock::now();
    const INT32 verdict = library.Query(server, kDigest);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    return verdict == kVerdictNotLeaked ? us : -1.0;
  };
  const double first = timed();
  std::vector<double> warm;
  warm.reserve(kWarmQueries);
  for (int i = 0; i < kWarmQueries; ++i) warm.push_back(timed());
  if (first < 0 || *std::min_element(warm.begin(), warm.end()) < 0) {
    std::fprintf(stderr, "first_query_bench: a query got no answer\n");
    return 1;
  }
  std::printf("first_us=%.1f warm_us=%.1f\n", first, Median(warm));
  return 0;
}

bool RunChild(const std::string& mode, const std::string& address, double* first, double* warm) {
  const std::string command =
      "/proc/" + std::to_string(::getpid()) + "/exe --child " + mode + " " + address;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  const int read = std::fscanf(pipe, "first_us=%lf warm_us=%lf", first, warm);
  return ::pclose(pipe) == 0 && read == 2;
}

}  // namespace

int main(int argc, char** argv) {
  testsupport::IsolateTestEnvironment();
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3]);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  testsupport::LoopbackHttpServer server(
      testsupport::Respond(200, R"({"data":{"info":[{"report":{"trust":"yes"}}]}})"));
  const char* modes[] = {"cold", "preloaded"};
  std::vector<double> firsts[2], warms[2], above[2];
  for (int round = 0; round < rounds; ++round)
    for (int k = 0; k < 2; ++k) {
      const int m = (round + k) % 2;  // alternate which kind runs first
      double first = 0, warm = 0;
      if (!RunChild(modes[m], server.address(), &first, &warm)) {
        std::fprintf(stderr, "first_query_bench: a %s run failed\n", modes[m]);
        return 1;
      }
      firsts[m].push_back(first);
      warms[m].push_back(warm);
      above[m].push_back(first - warm);
    }
  std::printf("medians of %d fresh processes each, loopback server %s\n", rounds,
              server.address().c_str());
  std::printf("             first query us   warm query us   first above warm us\n");
  for (int m = 0; m < 2; ++m)
    std::printf("  %-10s %15.1f %15.1f %21.1f\n", modes[m], Median(firsts[m]), Median(warms[m]),
                Median(above[m]));
  std::printf("preloaded first query above a warm one: %.2f ms (goal <= 1.5 ms)\n",
              Median(above[1]) / 1000);
  return 0;
}
