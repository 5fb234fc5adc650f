// The service's text leak-list parser, over any list text.
//
// Beyond "no crash": every line that is a digest ("DIGEST" or "DIGEST:COUNT" with a count
// above 0) and every password line is found in the set the list builds, and a digest given
// only with count 0 lines is not listed by them; the set's count of a digest is at least 1.
#include <cstdint>
#include <set>
#include <string>

#include "store/digest.h"
#include "store/digest_set.h"
#include "fuzz/support/fuzz_input.h"
#include "store/md5_hasher.h"
#include "store/text_leak_list.h"

namespace {

using namespace checkpass::server;
using fuzzing::Expect;
constexpr const char* kTarget = "leak_list";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Md5Hasher hasher;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LeakEntries entries;
  ParseTextLeakList(text, hasher, entries);
  Expect(entries.counts.empty() || entries.counts.size() == entries.digests.size(), kTarget,
         "counts and digests out of step");
  const DigestSet set = DigestSet::FromEntries(std::move(entries));

  // Each line on its own, as the list's own rules read it.
  std::set<Md5Digest> listed;
  std::set<Md5Digest> zero_only;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with("#!comment:")) continue;
    if (auto digest = ParseHexDigest(line)) {
      listed.insert(*digest);
      continue;
    }
    if (line.size() > 33 && line[32] == ':') {
      const std::string_view count = line.substr(33);
      const bool decimal =
          count.size() <= 20 && count.find_first_not_of("0123456789") == std::string_view::npos;
      auto digest = ParseHexDigest(line.substr(0, 32));
      if (digest && decimal) {
        if (count.find_first_not_of('0') == std::string_view::npos) {
          zero_only.insert(*digest);
        } else {
          listed.insert(*digest);
        }
        continue;
      }
    }
    listed.insert(hasher.Hash(line));
  }
  for (const Md5Digest& digest : listed) {
    Expect(set.Contains(digest), kTarget, "a listed entry is not found");
  }
  for (const Md5Digest& digest : zero_only) {
    if (!listed.contains(digest)) {
      Expect(!set.Contains(digest), kTarget, "a count-0 line listed its digest");
    }
  }
  Expect(set.size() == listed.size(), kTarget, "the set holds other digests than the list");
  for (std::size_t i = 0; i < set.size(); ++i) {
    Expect(set.CountAt(i) >= 1, kTarget, "a listed digest counts 0");
  }
  return 0;
}
