// The pixel mix that text, antialiased shapes and GDI+ draw with.
#include <gtest/gtest.h>

#include <cstdint>

#include "gdi/pixel_math.h"

namespace {

using platform::gdi::MixPixels;

unsigned RoundedChannel(unsigned s, unsigned d, unsigned a) {
  return (s * a + d * (255 - a) + 127) / 255;
}

// Every source, destination and coverage value in each channel, with the other channels
// holding other values at the same time, so that a carry between channels shows too.
TEST(PixelMath, RoundedMixIsTheNearestValueInEveryChannel) {
  int wrong = 0;
  for (unsigned a = 0; a < 256 && wrong < 5; ++a) {
    for (unsigned s = 0; s < 256; ++s) {
      for (unsigned d = 0; d < 256; ++d) {
        const std::uint32_t src = 0x12000000u | (s << 16) | (d << 8) | (255 - s);
        const std::uint32_t dst = 0x34000000u | (d << 16) | (s << 8) | (255 - d);
        const std::uint32_t want = 0xFF000000u | (RoundedChannel(s, d, a) << 16) |
                                   (RoundedChannel(d, s, a) << 8) |
                                   RoundedChannel(255 - s, 255 - d, a);
        const std::uint32_t got = MixPixels(src, dst, a, true);
        if (got != want && ++wrong <= 5)
          ADD_FAILURE() << std::hex << "src " << src << " dst " << dst << " a " << a << ": " << got
                        << ", not " << want;
      }
    }
  }
}

TEST(PixelMath, TruncatedAndAlphaMixesKeepTheirFormulas) {
  struct Case {
    std::uint32_t src, dst;
    unsigned a;
    bool rounded, mix_alpha;
    std::uint32_t want;
  };
  const Case cases[] = {
      // (200 × 100 + 50 × 155) / 255 = 108.8: truncated 108, rounded 109.
      {0x00C8C8C8u, 0x00323232u, 100, false, false, 0xFF6C6C6Cu},
      {0x00C8C8C8u, 0x00323232u, 100, true, false, 0xFF6D6D6Du},
      // The alpha byte mixed like the others.
      {0xC8C8C8C8u, 0x32323232u, 100, true, true, 0x6D6D6D6Du},
      {0xFFFFFFFFu, 0x00000000u, 255, false, true, 0xFFFFFFFFu},
      {0xFFFFFFFFu, 0x00000000u, 0, true, true, 0x00000000u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MixPixels(c.src, c.dst, c.a, c.rounded, c.mix_alpha), c.want)
        << std::hex << c.src << " over " << c.dst << " at " << std::dec << c.a;
}

}  // namespace
