#include "store/padding_random.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace checkpass::server {

namespace {

std::uint64_t RotateLeft(std::uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

}  // namespace

PaddingRandom::PaddingRandom() {
  auto* bytes = reinterpret_cast<unsigned char*>(state_);
  std::size_t filled = 0;
  while (filled < sizeof state_) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof state_ - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("no random bytes from the system for padding");
    filled += static_cast<std::size_t>(got);
  }
  // An all-zero state would stay zero.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

std::uint64_t PaddingRandom::Next() {
  const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const std::uint64_t shifted = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= shifted;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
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
