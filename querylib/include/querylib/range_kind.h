// The kinds of hash the range exchange can ask a service for, chosen by the setting
// CHECKPASS_RANGE_MODE: shared by the library, which names the kind in its request and
// matches the suffix, and the program, which computes the kind's hash of the password.
#pragma once

#include <strings.h>

#include <cstddef>
#include <optional>
#include <string_view>

enum class RangeKind {
  kMd5,   // MD5 of the password in the code page's bytes (the digest the window shows)
  kSha1,  // SHA-1 of the password's UTF-8 form
  kNtlm,  // MD4 of the password's UTF-16LE form
};

inline constexpr char kRangeModeVariable[] = "CHECKPASS_RANGE_MODE";

// The value of mode= in a range request.
constexpr std::string_view RangeModeName(RangeKind kind) {
  switch (kind) {
    case RangeKind::kSha1:
      return "sha1";
    case RangeKind::kNtlm:
      return "ntlm";
    case RangeKind::kMd5:
      break;
  }
  return "md5";
}

// Hexadecimal digits of the kind's hash: 40 for SHA-1, 32 for MD5 and NTLM.
constexpr std::size_t RangeDigestLength(RangeKind kind) {
  return kind == RangeKind::kSha1 ? 40 : 32;
}

// A null or empty setting is MD5; names compare without case. None for any other text, so
// that a typo never asks for a kind the user did not mean.
inline std::optional<RangeKind> RangeKindNamed(const char* name) {
  if (name == nullptr || *name == '\0') return RangeKind::kMd5;
  for (RangeKind kind : {RangeKind::kMd5, RangeKind::kSha1, RangeKind::kNtlm}) {
    if (strcasecmp(name, RangeModeName(kind).data()) == 0) return kind;
  }
  return std::nullopt;
}
