// Random bytes for padding range answers, straight from the kernel's cryptographic
// generator (getrandom(2)): what one answer's padding shows must not let anyone predict
// another's, and with it tell how many listed lines that answer held. Bytes are fetched
// in blocks to keep the system calls few; one generator a thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace checkpass::server {

class PaddingRandom {
 public:
  PaddingRandom() = default;
  ~PaddingRandom();  // overwrites the unused bytes
  PaddingRandom(const PaddingRandom&) = delete;
  PaddingRandom& operator=(const PaddingRandom&) = delete;

  // Each throws std::runtime_error when the system gives no random bytes.
  void Fill(unsigned char* bytes, std::size_t count);
  std::uint64_t Next();
  // Uniform in [low, high].
  std::uint64_t Between(std::uint64_t low, std::uint64_t high);

  // This thread's generator.
  static PaddingRandom& ForThisThread();

 private:
  void Refill();

  static constexpr std::size_t kBlock = 4096;
  unsigned char block_[kBlock] = {};
  std::size_t used_ = kBlock;
};

}  // namespace checkpass::server
