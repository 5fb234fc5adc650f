// MD5 throughput of CMD5Class against OpenSSL's MD5, measured in the same run on 64 B,
// 4 KiB and 1 MiB messages. Rounds of the two alternate and the best round of each counts,
// so that a busy machine slows both alike. Prints one ratio line per size.
#include <openssl/md5.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <md5/md5_class.h>

namespace {

using Clock = std::chrono::steady_clock;

volatile unsigned char g_sink;  // keeps the digests alive

void DigestWithCmd5(const std::vector<BYTE>& message) {
  BYTE digest[16];
  CMD5Class md5;
  md5.Update(message.data(), static_cast<UINT>(message.size()));
  md5.Final(digest);
  g_sink = static_cast<unsigned char>(g_sink ^ digest[0]);
}

void DigestWithOpenSsl(const std::vector<BYTE>& message) {
  unsigned char digest[16];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  MD5(message.data(), message.size(), digest);
#pragma GCC diagnostic pop
  g_sink = static_cast<unsigned char>(g_sink ^ digest[0]);
}

// Seconds per digest in the best of the rounds.
template <class Digest>
double BestRound(Digest digest, const std::vector<BYTE>& message, size_t iterations) {
  auto start = Clock::now();
  for (size_t i = 0; i < iterations; ++i) digest(message);
  std::chrono::duration<double> elapsed = Clock::now() - start;
  return elapsed.count() / static_cast<double>(iterations);
}

struct Size {
  const char* name;
  size_t bytes;
};

}  // namespace

int main() {
#ifndef __OPTIMIZE__
  std::puts(
      "md5 note: built without optimisation; build with -DCMAKE_BUILD_TYPE=Release "
      "for figures that mean anything");
#endif
  const Size sizes[] = {{"64B", 64}, {"4KiB", 4096}, {"1MiB", 1 << 20}};
  constexpr int kRounds = 9;
  constexpr size_t kBytesPerRound = 32u << 20;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> byte(0, 255);

  for (const Size& size : sizes) {
    std::vector<BYTE> message(size.bytes);
    for (BYTE& b : message) b = static_cast<BYTE>(byte(random));
    size_t iterations = kBytesPerRound / size.bytes;

    double ours = 1e30, peer = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      ours = std::min(ours, BestRound(DigestWithCmd5, message, iterations));
      peer = std::min(peer, BestRound(DigestWithOpenSsl, message, iterations));
    }
    double megabytes = static_cast<double>(size.bytes) / (1 << 20);
    std::printf("md5 %s cmd5 %.0f MiB/s openssl %.0f MiB/s\n", size.name, megabytes / ours,
                megabytes / peer);
    std::printf("md5 %s ratio cmd5/openssl = %.3f\n", size.name, peer / ours);
  }
  return 0;
}
