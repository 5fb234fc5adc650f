// Writes generated leak-list lines to stdout for the index benchmarks: COUNT random hashes
// of a kind as "HASH:COUNT" (upper-case hex), most counts small and a few large, as in the
// public corpus; in order with --sorted (as the corpus is published), else in random order.
//   hash_lines md5|sha1|ntlm COUNT [--sorted] [--seed N]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15u;

std::uint64_t Next() {  // splitmix64
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

char* PutHex(char* out, std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  return out + digits;
}

char* PutDecimal(char* out, std::uint32_t value) {
  char digits[10];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (length > 0) *out++ = digits[--length];
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: hash_lines md5|sha1|ntlm COUNT [--sorted] [--seed N]\n", stderr);
    return 2;
  }
  const int digits = std::strcmp(argv[1], "sha1") == 0 ? 40 : 32;
  const std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
  bool sorted = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sorted") == 0) sorted = true;
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
      state ^= std::strtoull(argv[++i], nullptr, 10);
  }
  // In order: the leading word steps through its space, a random offset within each step.
  const std::uint64_t step = count > 0 ? ~std::uint64_t{0} / count : 0;
  std::vector<char> buffer(std::size_t{1} << 20);
  char* out = buffer.data();
  char* const limit = buffer.data() + buffer.size() - 64;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t lead = sorted ? i * step + Next() % step : Next();
    out = PutHex(out, lead, 16);
    out = PutHex(out, Next(), 16);
    if (digits == 40) out = PutHex(out, Next(), 8);
    *out++ = ':';
    const std::uint64_t r = Next();
    // About 0.4% past 255, the rest from 1 to 8.
    const auto value =
        static_cast<std::uint32_t>((r & 0xFF) == 0 ? 1 + (r >> 8) % 100000 : 1 + (r >> 8) % 8);
    out = PutDecimal(out, value);
    *out++ = '\n';
    if (out >= limit) {
      if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(out - buffer.data()), stdout) ==
          0) {
        return 1;
      }
      out = buffer.data();
    }
  }
  std::fwrite(buffer.data(), 1, static_cast<std::size_t>(out - buffer.data()), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
