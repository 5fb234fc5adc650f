// Loading the HTTP client ahead: this program does not link libcurl, so libcurl is in the
// process only once the preload has loaded it.
#include <dlfcn.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <querylib/http_client_preload.h>

namespace {

bool CurlLoaded() {
  void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

TEST(HttpClientPreload, LoadsLibcurlOnABackgroundThreadOnlyWhenAsked) {
  ASSERT_FALSE(CurlLoaded());
  querylib::PreloadHttpClientInBackground();
  querylib::PreloadHttpClientInBackground();  // a second ask starts nothing more
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!CurlLoaded() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(CurlLoaded());
}

}  // namespace
