// The libcurl options each exchange of the real libcloudsdk.so sets, in order. This program
// exports a curl_easy_setopt of its own, which the library's calls reach before libcurl's:
// it records the option and hands the call on to libcurl's, found in the libcurl that the
// library brought in.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <mutex>
#include <vector>

#include "tests/support/loopback_http_server.h"
#include "tests/support/query_library.h"
#include "tests/support/temporary_folder.h"

namespace {

std::mutex g_recorded_mutex;
std::vector<int> g_recorded;

std::vector<int> TakeRecorded() {
  const std::lock_guard lock(g_recorded_mutex);
  return std::exchange(g_recorded, {});
}

}  // namespace

extern "C" CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  using Setopt = CURLcode (*)(CURL*, CURLoption, ...);
  static const auto real = reinterpret_cast<Setopt>(
      ::dlsym(::dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD), "curl_easy_setopt"));
  {
    const std::lock_guard lock(g_recorded_mutex);
    g_recorded.push_back(option);
  }
  va_list arguments;
  // The signature is libcurl's: its last named parameter is an enumeration, which clang
  // warns about; the enumeration is int-sized, so va_start finds the arguments after it.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
  va_start(arguments, option);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
  CURLcode result;
  // The option's number says the kind of its value.
  // curl_off_t and long are one type on this platform, not on every one.
  if (option < CURLOPTTYPE_OBJECTPOINT) {  // NOLINT(bugprone-branch-clone)
    result = real(handle, option, va_arg(arguments, long));
  } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
    result = real(handle, option, va_arg(arguments, curl_off_t));
  } else {
    result = real(handle, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return result;
}

namespace {

using testsupport::LoopbackHttpServer;

constexpr char16_t kDigest[] = u"5f4dcc3b5aa765d61d8327deb882cf99";

const std::vector<int> kDigestExchange = {
    CURLOPT_URL,           CURLOPT_HEADER,        CURLOPT_TIMEOUT,
    CURLOPT_WRITEFUNCTION, CURLOPT_POST,          CURLOPT_READFUNCTION,
    CURLOPT_READDATA,      CURLOPT_POSTFIELDSIZE, CURLOPT_WRITEDATA};
const std::vector<int> kRangeExchange = {
    CURLOPT_URL,       CURLOPT_HEADER,         CURLOPT_TIMEOUT,    CURLOPT_WRITEFUNCTION,
    CURLOPT_WRITEDATA, CURLOPT_HEADERFUNCTION, CURLOPT_HEADERDATA, CURLOPT_HTTPHEADER};

// A service named by a URL: the security options, then the ones that collect libcurl's
// words for a failure and the answer's headers.
std::vector<int> With(std::vector<int> options, std::initializer_list<int> more) {
  options.insert(options.end(), more.begin(), more.end());
  for (int option : {CURLOPT_ERRORBUFFER, CURLOPT_HEADERFUNCTION, CURLOPT_HEADERDATA})
    options.push_back(option);
  return options;
}

TEST(CurlOptionOrder, EachExchangeSetsItsOptionsInItsOrder) {
  testsupport::QueryLibrary library(CLOUDSDK_LIBRARY_PATH);
  ASSERT_NE(library.object(), nullptr) << library.error();
  LoopbackHttpServer server(testsupport::Respond(200, ""));
  const std::string address = server.address();
  const std::string refused = "127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort());
  struct Case {
    const char* exchange;
    std::string server;
    const char* ca_file;
    std::vector<int> options;
  };
  const Case cases[] = {
      // A host text: exactly the exchange's own options, nothing more.
      {"digest", address, nullptr, kDigestExchange},
      {"digest", address, "/nonexistent/ca.pem", kDigestExchange},
      {"digest", "http://" + address, nullptr, With(kDigestExchange, {CURLOPT_PROTOCOLS_STR})},
      {"digest", "https://" + refused, nullptr, With(kDigestExchange, {CURLOPT_PROTOCOLS_STR})},
      {"digest", "https://" + refused, "/nonexistent/ca.pem",
       With(kDigestExchange, {CURLOPT_PROTOCOLS_STR, CURLOPT_CAINFO})},
      {"range", address, nullptr, kRangeExchange},
      {"range", "http://" + address + "/base", nullptr,
       With(kRangeExchange, {CURLOPT_PROTOCOLS_STR})},
      {"range", "https://" + refused, "/nonexistent/ca.pem",
       With(kRangeExchange, {CURLOPT_PROTOCOLS_STR, CURLOPT_CAINFO})},
  };
  testsupport::ScopedEnvironment environment;
  for (const Case& c : cases) {
    environment.Set("CHECKPASS_QUERY", c.exchange);
    environment.Set("CHECKPASS_CA_FILE",
                    c.ca_file ? std::optional<std::string>(c.ca_file) : std::nullopt);
    TakeRecorded();
    library.Query(std::u16string(c.server.begin(), c.server.end()), kDigest);
    EXPECT_EQ(TakeRecorded(), c.options) << c.exchange << " " << c.server;
  }
}

}  // namespace
