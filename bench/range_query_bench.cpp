// The client's round trip in the range exchange against the digest exchange, both through
// libcloudsdk.so as the program calls it, to the same checkpass-server (in this process, on
// a loopback port) answering from a million random digests; queries interleaved round by
// round, half for listed digests. The range queries ask for padding, as the client does.
// Usage: range_query_bench [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "store/digest.h"
#include "store/digest_set.h"
#include "store/leak_set.h"
#include "http/query_service.h"
#include "tests/support/query_library.h"
#include "tests/support/test_environment.h"

namespace {

using checkpass::server::DigestSet;
using checkpass::server::DigestToHex;
using checkpass::server::LeakSet;
using checkpass::server::LeakStore;
using checkpass::server::Md5Digest;
using checkpass::server::QueryService;
using checkpass::server::QueryServiceOptions;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kDigests = 1'000'000;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::u16string Wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace

int main(int argc, char** argv) {
  testsupport::IsolateTestEnvironment();
  const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 2000;

  std::mt19937_64 random(42);
  std::vector<Md5Digest> digests(kDigests);
  for (Md5Digest& digest : digests) {
    for (std::uint8_t& byte : digest) byte = static_cast<std::uint8_t>(random());
  }
  // Half the queries ask for listed digests, half for others.
  std::vector<std::u16string> queries;
  for (int i = 0; i < 256; ++i) {
    Md5Digest other{};
    for (std::uint8_t& byte : other) byte = static_cast<std::uint8_t>(random());
    queries.push_back(
        Wide(DigestToHex(i % 2 == 0 ? digests[static_cast<size_t>(i) * 997] : other)));
  }
  LeakSet set;
  set.Add(DigestSet::FromDigests(std::move(digests)));
  const LeakStore leaks(std::move(set));
  QueryServiceOptions options;
  options.listen = {"127.0.0.1", 0};
  options.threads = 1;
  QueryService service(leaks, options);
  service.Start();
  const std::u16string server = Wide("127.0.0.1:" + std::to_string(service.port()));

  testsupport::QueryLibrary library(CLOUDSDK_LIBRARY_PATH);
  if (!library.object()) {
    std::fprintf(stderr, "%s: %s\n", CLOUDSDK_LIBRARY_PATH, library.error().c_str());
    return 1;
  }

  struct Exchange {
    const char* name;
    std::vector<double> times;
    double total = 0;
  };
  Exchange exchanges[] = {{"digest", {}, 0}, {"range", {}, 0}};
  // The library reads CHECKPASS_QUERY at every query; nothing else in this process does.
  const auto run = [&](Exchange& exchange, const std::u16string& digest, bool timed) {
    setenv("CHECKPASS_QUERY", exchange.name, 1);
    const auto start = Clock::now();
    const INT32 verdict = library.Query(server, digest);
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (timed) {
      exchange.times.push_back(micros);
      exchange.total += micros;
    }
    return verdict;
  };
  for (int i = 0; i < 50; ++i) {
    for (Exchange& exchange : exchanges) run(exchange, queries[i % queries.size()], false);
  }
  for (int i = 0; i < rounds; ++i) {
    const std::u16string& digest = queries[i % queries.size()];
    // Both must agree on every verdict; the order alternates so neither always goes first.
    const INT32 first = run(exchanges[i % 2], digest, true);
    const INT32 second = run(exchanges[(i + 1) % 2], digest, true);
    if (first != second || first == kVerdictNoAnswer) {
      std::fprintf(stderr, "round %d: the exchanges disagree (%d, %d)\n", i, first, second);
      return 1;
    }
  }
  service.Stop();

  std::printf("rounds: %d (after 50 warm-up rounds), %zu digests, checkpass-server in process\n",
              rounds, kDigests);
  for (const Exchange& exchange : exchanges) {
    std::printf("%-7s mean %7.1f us, median %7.1f us\n", exchange.name, exchange.total / rounds,
                Median(exchange.times));
  }
  std::printf("ratio range/digest = %.3f (goal: at most 1.5)\n",
              exchanges[1].total / exchanges[0].total);
  std::printf("ratio of medians range/digest = %.3f\n",
              Median(exchanges[1].times) / Median(exchanges[0].times));
  return 0;
}
