// PNG decoding through libpng's simplified reader, which applies the palette, grey, 16-bit
// and interlace transforms and reports corrupt data as a failure (its own error recovery).
#include <cstring>

#include <png.h>

#include "gdi/image_decode.h"

namespace platform::gdi {

bool LooksLikePng(const unsigned char* data, size_t size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

std::optional<DecodedImage> DecodePng(const unsigned char* data, size_t size) {
  if (!LooksLikePng(data, size)) return std::nullopt;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    png_image_free(&png);
    return std::nullopt;
  }
  constexpr png_uint_32 kMaxPixels = 64u * 1024u * 1024u;
  if (png.width == 0 || png.height == 0 || png.width > 65535 || png.height > 65535 ||
      static_cast<std::uint64_t>(png.width) * png.height > kMaxPixels) {
    png_image_free(&png);
    return std::nullopt;
  }
  bool had_alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_BGRA;  // memory order B, G, R, A: the surface layout
  DecodedImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.bits_per_pixel = 32;
  image.has_alpha = had_alpha;
  image.pixels.resize(static_cast<size_t>(png.width) * png.height);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  png_image_free(&png);
  return image;
}

}  // namespace platform::gdi
