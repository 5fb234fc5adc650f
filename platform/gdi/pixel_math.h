// Per-channel mixing of 0xAARRGGBB pixels.
#pragma once

#include <cstdint>

namespace platform::gdi {

// Each colour channel becomes (src × a + dst × (255 − a)) / 255, rounded to nearest when
// `rounded` (antialiased drawing, GDI+) and truncated otherwise (AlphaBlend and icons, the
// framework's formula). The alpha byte is mixed the same way when `mix_alpha`, else opaque.
inline std::uint32_t MixPixels(std::uint32_t src, std::uint32_t dst, unsigned a, bool rounded,
                               bool mix_alpha = false) {
  unsigned bias = rounded ? 127 : 0;
  std::uint32_t out = mix_alpha ? 0 : 0xFF000000u;
  for (int shift = 0; shift < (mix_alpha ? 32 : 24); shift += 8) {
    unsigned s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= ((s * a + d * (255 - a) + bias) / 255) << shift;
  }
  return out;
}

}  // namespace platform::gdi
