#include "kind_hash.h"

#include <dlfcn.h>
#include <nettle/nettle-meta.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wide_text.h"

namespace {

template <typename Buffer>
void Scrub(Buffer& buffer) {
  if (!buffer.empty()) explicit_bzero(buffer.data(), buffer.size() * sizeof(buffer[0]));
  buffer.clear();
}

// Sized before it is filled, so that no reallocation leaves a copy behind.
std::vector<std::uint8_t> Utf8Bytes(const std::u16string& text) {
  std::vector<std::uint8_t> bytes(text.size() * 3);
  std::size_t length = 0;
  const auto put = [&](std::uint32_t c) {
    if (c < 0x80) {
      bytes[length++] = static_cast<std::uint8_t>(c);
    } else if (c < 0x800) {
      bytes[length++] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
      bytes[length++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes[length++] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
      bytes[length++] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
      bytes[length++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    } else {
      bytes[length++] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
      bytes[length++] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
      bytes[length++] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
      bytes[length++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low_next = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (high && low_next) {
      put(0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      put(0xFFFD);
    } else {
      put(c);
    }
  }
  if (bytes.size() > length) explicit_bzero(bytes.data() + length, bytes.size() - length);
  bytes.resize(length);  // shrinking keeps the buffer where it is
  return bytes;
}

std::vector<std::uint8_t> Utf16LeBytes(const std::u16string& text) {
  std::vector<std::uint8_t> bytes(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return bytes;
}

std::u16string LowerHex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

// The hash of the bytes by one of nettle's hash descriptions; the context, which holds
// state derived from the password, is overwritten afterwards.
std::u16string HashText(const nettle_hash& hash, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> context(hash.context_size);
  hash.init(context.data());
  hash.update(context.data(), bytes.size(), bytes.data());
  std::vector<std::uint8_t> digest(hash.digest_size);
  hash.digest(context.data(), hash.digest_size, digest.data());
  Scrub(context);
  std::u16string text = LowerHex(digest.data(), digest.size());
  Scrub(digest);
  return text;
}

// nettle's description of a hash by its symbol's name. The library is loaded at the first
// hash of another kind than MD5 rather than with the program, which most runs never need;
// null, said on stderr, when it cannot be loaded.
const nettle_hash* NettleHash(const char* name) {
  static void* const library = [] {
    void* loaded = ::dlopen("libnettle.so.8", RTLD_NOW | RTLD_LOCAL);
    if (!loaded)
      std::fprintf(stderr, "checkpass: SHA-1 and NTLM cannot be computed: %s\n", ::dlerror());
    return loaded;
  }();
  return library ? static_cast<const nettle_hash*>(::dlsym(library, name)) : nullptr;
}

}  // namespace

RangeKind RangeKindSetting() {
  return RangeKindNamed(std::getenv(kRangeModeVariable)).value_or(RangeKind::kMd5);
}

std::u16string KindHashText(const std::u16string& password, RangeKind kind) {
  if (kind == RangeKind::kMd5) return std::u16string();
  std::u16string trimmed = TrimWide(password);
  std::vector<std::uint8_t> bytes =
      kind == RangeKind::kSha1 ? Utf8Bytes(trimmed) : Utf16LeBytes(trimmed);
  Scrub(trimmed);
  const nettle_hash* hash = NettleHash(kind == RangeKind::kSha1 ? "nettle_sha1" : "nettle_md4");
  std::u16string text = hash ? HashText(*hash, bytes) : std::u16string();
  Scrub(bytes);
  return text;
}
