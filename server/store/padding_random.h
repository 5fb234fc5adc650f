// Random numbers for padding range answers: xoshiro256**, seeded from the system's random
// source. Fast enough to fill a thousand lines an answer; one generator a thread.
#pragma once

#include <cstdint>

namespace checkpass::server {

class PaddingRandom {
 public:
  PaddingRandom();  // throws std::runtime_error when the system gives no random bytes

  std::uint64_t Next();
  // Uniform in [low, high].
  std::uint64_t Between(std::uint64_t low, std::uint64_t high);

  // This thread's generator.
  static PaddingRandom& ForThisThread();

 private:
  std::uint64_t state_[4];
};

}  // namespace checkpass::server
