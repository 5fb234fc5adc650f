// The request document of a password query and its printed form.
#pragma once

#include <string>

#include <widejson/json_value.h>

namespace querylib {

struct QueryIdentity {
  std::u16string uid;
  std::u16string pid;
  std::u16string key;
};

// {"data":{"data":[{"md5":digest}],"type":"password"},"key":..,"pid":..,"type":"password",
//  "uid":..,"ver":"2.0"}
JsonObject BuildQueryDocument(const QueryIdentity& identity, std::u16string_view digest);

// The document printed with a line feed between lines and no indent.
std::u16string QueryDocumentText(const QueryIdentity& identity, std::u16string_view digest);

}  // namespace querylib
