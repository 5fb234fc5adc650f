#include "store/padding_random.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace checkpass::server {

PaddingRandom::~PaddingRandom() {
  // Bytes not handed out yet would be the next answers' padding.
  volatile unsigned char* bytes = block_;
  for (std::size_t i = 0; i < kBlock; ++i) bytes[i] = 0;
}

void PaddingRandom::Refill() {
  std::size_t filled = 0;
  while (filled < kBlock) {
    const ssize_t got = ::getrandom(block_ + filled, kBlock - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("no random bytes from the system for padding");
    filled += static_cast<std::size_t>(got);
  }
  used_ = 0;
}

void PaddingRandom::Fill(unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    if (used_ == kBlock) Refill();
    const std::size_t take = std::min(count, kBlock - used_);
    std::memcpy(bytes, block_ + used_, take);
    // Handed out once: what was given is not kept.
    std::memset(block_ + used_, 0, take);
    used_ += take;
    bytes += take;
    count -= take;
  }
}

std::uint64_t PaddingRandom::Next() {
  std::uint64_t value = 0;
  Fill(reinterpret_cast<unsigned char*>(&value), sizeof value);
  return value;
}

std::uint64_t PaddingRandom::Between(std::uint64_t low, std::uint64_t high) {
  const std::uint64_t span = high - low + 1;
  if (span == 0) return Next();  // the whole 64-bit range
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t value;
  do {
    value = Next();
  } while (value >= limit);
  return low + value % span;
}

PaddingRandom& PaddingRandom::ForThisThread() {
  thread_local PaddingRandom random;
  return random;
}

}  // namespace checkpass::server
