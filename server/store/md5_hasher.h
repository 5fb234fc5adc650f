// MD5 of byte strings, through the program's own MD5 (CMD5Class), so that the service and
// the program cannot disagree on a password's digest.
#pragma once

#include <string_view>

#include "store/digest.h"

namespace checkpass::server {

class Md5Hasher {
 public:
  Md5Digest Hash(std::string_view bytes);
};

}  // namespace checkpass::server
