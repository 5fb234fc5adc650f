/*
 * Computes MD5 digests with one fetched algorithm and one context, both owned by the hasher and
 * reused by each call, so a hasher must not be shared between threads without locking.
 */
#include "md5_hasher.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace checkpass::server {

Md5Hasher::Md5Hasher() {
  algorithm_ = EVP_MD_fetch(nullptr, "MD5", nullptr);
  context_ = EVP_MD_CTX_new();
  if (algorithm_ == nullptr || context_ == nullptr) {
    // The destructor does not run when a constructor throws; both free functions accept null.
    EVP_MD_CTX_free(context_);
    EVP_MD_free(algorithm_);
    throw std::runtime_error("the crypto library offers no MD5");
  }
}

Md5Hasher::~Md5Hasher() {
  EVP_MD_CTX_free(context_);
  EVP_MD_free(algorithm_);
}

Md5Digest Md5Hasher::Hash(std::string_view bytes) {
  Md5Digest digest{};
  unsigned int length = 0;
  // Initialising again discards the state of the previous call.
  if (EVP_DigestInit_ex(context_, algorithm_, nullptr) != 1 ||
      EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context_, digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("MD5 computation failed");
  }
  return digest;
}

}  // namespace checkpass::server
