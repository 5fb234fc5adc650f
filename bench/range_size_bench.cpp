// Bytes on the wire of the range exchange, and how much answer sizes spread, for 10,000
// random prefixes at 1 million and at 100 million random digests (made here, in memory;
// nothing is written). Each prefix is asked of checkpass-server, in this process on a
// loopback port, over one keep-alive connection: once with "Add-Padding: true" as the
// client asks, once without, as a static tree answers. Plain HTTP: TLS adds its records'
// overhead (about 22 to 29 bytes a record) on top.
// Usage: range_size_bench [DIGESTS...]   (default 1000000 100000000)
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "store/digest_set.h"
#include "store/leak_set.h"
#include "http/query_service.h"
#include "store/range_answer.h"

namespace {

using namespace checkpass::server;

constexpr int kPrefixes = 10'000;

std::size_t Count(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

struct Sizes {
  std::vector<double> values;
  void Add(double value) { values.push_back(value); }
  void Print(const char* name) {
    std::sort(values.begin(), values.end());
    double total = 0;
    for (double value : values) total += value;
    std::printf("  %-44s min %7.0f  median %7.0f  max %7.0f  mean %9.1f\n", name, values.front(),
                values[values.size() / 2], values.back(),
                total / static_cast<double>(values.size()));
  }
};

// The bytes of one request and its answer (status line, headers and body).
struct Exchanged {
  double request = 0;
  double answer = 0;
  double body = 0;
};

Exchanged Ask(CURL* handle, const std::string& url, curl_slist* headers) {
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  if (curl_easy_perform(handle) != CURLE_OK) {
    std::fprintf(stderr, "%s failed\n", url.c_str());
    std::exit(1);
  }
  long request = 0;
  long header = 0;
  curl_off_t body = 0;
  curl_easy_getinfo(handle, CURLINFO_REQUEST_SIZE, &request);
  curl_easy_getinfo(handle, CURLINFO_HEADER_SIZE, &header);
  curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &body);
  return {double(request), double(header + body), double(body)};
}

void Measure(std::size_t count) {
  std::mt19937_64 random(7);
  const auto start = std::chrono::steady_clock::now();
  std::vector<Md5Digest> digests(count);
  for (Md5Digest& digest : digests) {
    const std::uint64_t high = random();
    const std::uint64_t low = random();
    for (int i = 0; i < 8; ++i) {
      digest[i] = static_cast<std::uint8_t>(high >> (8 * i));
      digest[8 + i] = static_cast<std::uint8_t>(low >> (8 * i));
    }
  }
  LeakSet set;
  set.Add(DigestSet::FromDigests(std::move(digests)));
  const LeakStore leaks(std::move(set));
  const double built =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  QueryServiceOptions options;
  options.listen = {"127.0.0.1", 0};
  options.threads = 1;
  QueryService service(leaks, options);
  service.Start();
  const std::string base = "http://127.0.0.1:" + std::to_string(service.port()) + "/range/";

  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Count);
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  curl_slist* padding = curl_slist_append(nullptr, "Add-Padding: true");
  Sizes padded_request, padded_answer, padded_body, plain_answer, plain_lines;
  std::mt19937 prefixes(11);
  for (int i = 0; i < kPrefixes; ++i) {
    const std::uint32_t prefix = prefixes() % kRangeCount;
    const std::string url = base + RangePrefixText(prefix);
    const Exchanged padded = Ask(handle, url, padding);
    padded_request.Add(padded.request);
    padded_answer.Add(padded.answer);
    padded_body.Add(padded.body);
    const Exchanged plain = Ask(handle, url, nullptr);
    plain_answer.Add(plain.answer);
    plain_lines.Add(plain.body / 31.0);  // every random digest counts 1: 31 bytes a line
  }
  curl_slist_free_all(padding);
  curl_easy_cleanup(handle);
  service.Stop();

  std::printf("%zu digests (%.1f s to make and sort), %d random prefixes, bytes:\n", count, built,
              kPrefixes);
  padded_request.Print("request, padded exchange");
  padded_answer.Print("answer on the wire, padded (headers + body)");
  padded_body.Print("answer body, padded");
  plain_answer.Print("answer on the wire, unpadded");
  plain_lines.Print("digests a range (unpadded lines)");
  std::printf("  spread of padded answers max/min %.3f, of unpadded answers max/min %.3f\n",
              padded_answer.values.back() / padded_answer.values.front(),
              plain_answer.values.back() / plain_answer.values.front());
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::vector<std::size_t> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::strtoull(argv[i], nullptr, 10));
  if (counts.empty()) counts = {1'000'000, 100'000'000};
  for (std::size_t count : counts) Measure(count);
  curl_global_cleanup();
  return 0;
}
