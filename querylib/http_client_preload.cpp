#include "querylib/http_client_preload.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "querylib/exchange/curl_functions.h"

namespace querylib {

void PreloadHttpClientInBackground() {
  static std::once_flag started;
  std::call_once(started, [] {
    try {
      // Detached: loading takes a few milliseconds and touches nothing that exit destroys.
      std::thread([] { Curl(); }).detach();
    } catch (const std::system_error&) {
      // No thread: the first query loads the client itself, as without a preload.
    }
  });
}

}  // namespace querylib
