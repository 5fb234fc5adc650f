// What looking for a change in place costs each request: the check of a mapped index
// (its inotify queue and its size and time) against a whole digest query answered by the
// request handler from the same index, with the check and without it (the lookup alone),
// measured in the same run. The index (1 million random digests) is written to a temporary
// folder and removed. Usage: in_place_check_bench [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "http/request_handler.h"
#include "store/digest_set.h"
#include "store/leak_index.h"

using checkpass::server::DigestSet;
using checkpass::server::LeakSet;
using checkpass::server::LeakStore;
using checkpass::server::Md5Digest;

namespace {

class NoHeaders final : public checkpass::server::RequestHeaders {
 public:
  std::optional<std::string_view> Find(const char* /*name*/) const override { return std::nullopt; }
};

template <typename Step>
double NanosecondsEach(int rounds, Step step) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) step(i);
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / rounds;
}

std::string Hex(const Md5Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000000;
  if (rounds <= 0) return 2;
  std::mt19937_64 random(7);
  std::vector<Md5Digest> digests(1000000);
  for (Md5Digest& digest : digests) {
    for (std::uint8_t& byte : digest) byte = static_cast<std::uint8_t>(random());
  }
  std::vector<std::string> bodies;
  bodies.reserve(1024);
  for (std::size_t i = 0; i < 1024; ++i) {
    bodies.push_back(R"({"data":{"data":[{"md5":")" + Hex(digests[i * 977 % digests.size()]) +
                     R"("}]}})");
  }
  std::string folder = (std::filesystem::temp_directory_path() / "in-place-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  const std::string path = folder + "/leaks.idx";
  checkpass::server::WriteLeakIndex(path, DigestSet::FromDigests(std::move(digests)));
  LeakSet set;
  set.Add(checkpass::server::LoadLeakIndex(path));
  const LeakStore store(std::move(set));
  const checkpass::server::RequestHandler handler(store, {});
  const NoHeaders headers;
  const checkpass::server::ServiceRequest request{"POST", "/cloud2", headers};

  const auto lease = store.Current();
  const LeakSet& leaks = *lease;
  int changed = 0;
  const double check = NanosecondsEach(rounds, [&](int) { changed += leaks.AnyChangedInPlace(); });
  Md5Digest probe{};
  unsigned found = 0;
  const double lookup = NanosecondsEach(rounds, [&](int i) {
    probe[0] = static_cast<std::uint8_t>(i);
    probe[1] = static_cast<std::uint8_t>(i >> 8);
    found += leaks.Contains(probe) ? 1 : 0;
  });
  const double answer = NanosecondsEach(rounds, [&](int i) {
    found += handler.Handle(request, bodies[static_cast<std::size_t>(i) % bodies.size()]).status;
  });
  std::filesystem::remove_all(folder);
  if (changed != 0) return 1;
  std::printf(
      "in-place check: %.0f ns a request; lookup alone %.0f ns; whole digest answer "
      "(check included) %.0f ns\n",
      check, lookup, answer);
  std::printf("check / whole answer: %.3f (%u)\n", check / answer, found % 2);
  return 0;
}
