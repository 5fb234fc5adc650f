// Shared pieces of the exchange tests: answers in the shape the service sends, and the
// request text expected for a given identity and digest.
#pragma once

#include <string>

namespace querylib_test {

// {"data":{"info":[{"report":{"trust":<trust_json>}}]}}
inline std::string AnswerWithTrust(const std::string& trust_json) {
  return R"({"data":{"info":[{"report":{"trust":)" + trust_json + "}}]}}";
}

inline std::string ExpectedRequestBody(const std::string& uid, const std::string& pid,
                                       const std::string& key, const std::string& digest) {
  return "{\n"
         "\"data\":{\n"
         "\"data\":[{\n"
         "\"md5\":\"" +
         digest +
         "\"\n"
         "}],\n"
         "\"type\":\"password\"\n"
         "},\n"
         "\"key\":\"" +
         key +
         "\",\n"
         "\"pid\":\"" +
         pid +
         "\",\n"
         "\"type\":\"password\",\n"
         "\"uid\":\"" +
         uid +
         "\",\n"
         "\"ver\":\"2.0\"\n"
         "}";
}

}  // namespace querylib_test
