#include "store/md5_hasher.h"

#include <md5/md5_class.h>

#include <climits>

namespace checkpass::server {

Md5Digest Md5Hasher::Hash(std::string_view bytes) {
  CMD5Class md5;
  // The class takes at most UINT bytes a call: longer input goes in pieces.
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    const UINT piece = left > UINT_MAX ? UINT_MAX : static_cast<UINT>(left);
    md5.Update(data, piece);
    data += piece;
    left -= piece;
  }
  Md5Digest digest{};
  md5.Final(digest.data());
  return digest;
}

}  // namespace checkpass::server
