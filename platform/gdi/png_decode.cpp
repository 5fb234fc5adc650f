// PNG decoding through libpng's reader with the expand, 16-bit strip, grey-to-colour, filler
// and interlace transforms, to B, G, R, A bytes with straight alpha. libpng reports damaged
// data through longjmp; the jump lands in a frame that owns nothing with a destructor.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "gdi/image_decode.h"

namespace platform::gdi {

namespace {

struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (count > reader->size - reader->offset) png_error(png, "truncated");
  std::memcpy(out, reader->data + reader->offset, count);
  reader->offset += count;
}

void OnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

constexpr png_uint_32 kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;
// Deflate turns no byte into more than 1032 (a 258-byte match costs at least two bits).
constexpr std::uint64_t kMaxInflation = 1032;

// Whether `compressed` bytes can hold the declared picture's pixel data at all: its rows
// at the file's own depth, before any transform, come from inflating at most that many.
bool DataCanHoldPicture(png_structp png, png_infop info, size_t compressed) {
  const std::uint64_t width = png_get_image_width(png, info);
  const std::uint64_t height = png_get_image_height(png, info);
  const std::uint64_t bits =
      static_cast<std::uint64_t>(png_get_bit_depth(png, info)) * png_get_channels(png, info);
  const std::uint64_t least_inflated = width * bits / 8 * height;
  return least_inflated <= static_cast<std::uint64_t>(compressed) * kMaxInflation;
}

// Fills `image` (pixels sized here); false on any libpng error.
bool Decode(MemoryReader* reader, DecodedImage* image, std::vector<png_bytep>* rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, reader, ReadFromMemory);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || static_cast<std::uint64_t>(width) * height > kMaxPixels)
    png_error(png, "size");
  // A tiny file that declares a huge picture is refused before its pixels are allocated.
  if (!DataCanHoldPicture(png, info, reader->size - reader->offset)) png_error(png, "no data");
  int color_type = png_get_color_type(png, info);
  bool alpha = (color_type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  if (!(color_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "layout");
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->bits_per_pixel = 32;
  image->has_alpha = alpha;
  image->pixels.assign(static_cast<size_t>(width) * height, 0);
  rows->resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    (*rows)[y] = reinterpret_cast<png_bytep>(image->pixels.data() + static_cast<size_t>(y) * width);
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool LooksLikePng(const unsigned char* data, size_t size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

std::optional<DecodedImage> DecodePng(const unsigned char* data, size_t size) {
  if (!LooksLikePng(data, size)) return std::nullopt;
  MemoryReader reader{data, size, 0};
  DecodedImage image;
  std::vector<png_bytep> rows;
  if (!Decode(&reader, &image, &rows)) return std::nullopt;
  return image;
}

}  // namespace platform::gdi
