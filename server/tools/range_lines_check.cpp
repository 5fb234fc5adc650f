#include "tools/range_lines_check.h"

#include <strings.h>

namespace checkpass::server {
namespace {

constexpr std::size_t kMaxCountDigits = 20;

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsLine(std::string_view line, std::size_t suffix_length) {
  if (line.size() < suffix_length + 2 || line.size() > suffix_length + 1 + kMaxCountDigits ||
      line[suffix_length] != ':') {
    return false;
  }
  for (char c : line.substr(0, suffix_length)) {
    if (!IsHex(c)) return false;
  }
  for (char c : line.substr(suffix_length + 1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string_view MirrorModeName(MirrorKind kind) {
  return kind == MirrorKind::kNtlm ? "ntlm" : "sha1";
}

std::size_t MirrorSuffixLength(MirrorKind kind) {
  return kind == MirrorKind::kNtlm ? 27 : 35;
}

std::optional<MirrorKind> MirrorKindNamed(std::string_view name) {
  for (MirrorKind kind : {MirrorKind::kSha1, MirrorKind::kNtlm}) {
    const std::string_view known = MirrorModeName(kind);
    if (name.size() == known.size() && strncasecmp(name.data(), known.data(), name.size()) == 0)
      return kind;
  }
  return std::nullopt;
}

std::string RangeLinesProblem(std::string_view body, MirrorKind kind) {
  const std::size_t suffix_length = MirrorSuffixLength(kind);
  std::size_t number = 0;
  while (!body.empty()) {
    ++number;
    const std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!IsLine(line, suffix_length)) {
      return "line " + std::to_string(number) + " is not a " + std::string(MirrorModeName(kind)) +
             " range line";
    }
  }
  return std::string();
}

}  // namespace checkpass::server
