// MD5 of byte strings through OpenSSL's EVP interface. One hasher keeps its digest context
// for reuse, so hashing a long list does not fetch the algorithm for every entry.
#pragma once

#include <string_view>

#include "digest.h"

struct evp_md_st;
struct evp_md_ctx_st;

namespace checkpass::server {

class Md5Hasher {
 public:
  Md5Hasher();  // throws std::runtime_error when the library offers no MD5
  ~Md5Hasher();
  Md5Hasher(const Md5Hasher&) = delete;
  Md5Hasher& operator=(const Md5Hasher&) = delete;

  Md5Digest Hash(std::string_view bytes);

 private:
  evp_md_st* algorithm_ = nullptr;
  evp_md_ctx_st* context_ = nullptr;
};

}  // namespace checkpass::server
