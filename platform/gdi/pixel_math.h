// Per-channel mixing of 0xAARRGGBB pixels.
#pragma once

#include <cstdint>

namespace platform::gdi {

// Each colour channel becomes (src × a + dst × (255 − a)) / 255, rounded to nearest when
// `rounded` (antialiased drawing, GDI+) and truncated otherwise (AlphaBlend and icons, the
// framework's formula). The alpha byte is mixed the same way when `mix_alpha`, else opaque.
// The rounded mix of an opaque result, two channels 16 bits apart at once: a channel's
// s × a + d × (255 − a) + 127 is at most 65152, and (x + 1 + (x >> 8)) >> 8 is x / 255 for
// every x up to there, so neither the sums nor the division carry into the other channel.
inline std::uint32_t MixOpaqueRounded(std::uint32_t src, std::uint32_t dst, unsigned a) {
  const unsigned b = 255 - a;
  std::uint32_t red_blue = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * b + 0x7F007Fu;
  std::uint32_t green = ((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * b + 0x7Fu;
  red_blue = ((red_blue + 0x10001u + ((red_blue >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  green = ((green + 1 + (green >> 8)) >> 8) & 0xFFu;
  return 0xFF000000u | red_blue | (green << 8);
}

inline std::uint32_t MixPixels(std::uint32_t src, std::uint32_t dst, unsigned a, bool rounded,
                               bool mix_alpha = false) {
  if (rounded && !mix_alpha) return MixOpaqueRounded(src, dst, a);
  unsigned bias = rounded ? 127 : 0;
  std::uint32_t out = mix_alpha ? 0 : 0xFF000000u;
  for (int shift = 0; shift < (mix_alpha ? 32 : 24); shift += 8) {
    unsigned s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= ((s * a + d * (255 - a) + bias) / 255) << shift;
  }
  return out;
}

}  // namespace platform::gdi
