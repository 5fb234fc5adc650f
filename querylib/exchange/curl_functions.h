// libcurl's easy interface as the library uses it, loaded at the first transfer rather than
// with the library: most runs of the program never query, and libcurl's dependency closure
// (TLS, Kerberos, LDAP, SSH ...) is the largest part of its start-up and memory.
#pragma once

#include <curl/curl.h>

namespace querylib {

struct CurlFunctions {
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// Loads libcurl's runtime library and resolves its functions, once per process (later
// calls, from any thread, return the same table). Null when libcurl or one of its functions
// cannot be found: every transfer then fails as one that reached nobody.
const CurlFunctions* Curl();

}  // namespace querylib
