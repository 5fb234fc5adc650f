// BMP / DIB decoding.
#include <cstring>

#include <win32/gdi.h>

#include "gdi/image_decode.h"

namespace platform::gdi {

namespace {

// Little-endian, put together byte by byte so that `p` needs no alignment. The caller checks that
// four bytes are there. The top byte is cast first, as shifting it as an int could reach the sign
// bit.
std::uint32_t Read32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Read16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Scales a masked field to 8 bits.
unsigned Field(std::uint32_t value, std::uint32_t mask) {
  // An empty mask must leave here, because the search for its lowest set bit would never end.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  // The largest value the field can hold, which maps to 255. For mask 0x7C00 the shift is 10 and
  // the maximum 31, so a field of 16 becomes 16 * 255 / 31 = 131.
  std::uint32_t max = mask >> shift;
  return static_cast<unsigned>(((value & mask) >> shift) * 255u / max);
}

}  // namespace

// Decodes a packed DIB (header, masks or colours, pixels) into rows stored from the top down,
// alpha in the high byte. `offset` moves past each part in turn, and each size is checked before
// the part is read. Returns nullopt for input it doesn't accept.
std::optional<DecodedImage> DecodeDib(const unsigned char* data, size_t size) {
  if (!data || size < 40) return std::nullopt;
  std::uint32_t header_size = Read32(data);
  if (header_size < 40 || header_size > size) return std::nullopt;
  auto width = static_cast<std::int32_t>(Read32(data + 4));
  auto height = static_cast<std::int32_t>(Read32(data + 8));
  int bits = Read16(data + 14);
  std::uint32_t compression = Read32(data + 16);
  std::uint32_t colors_used = Read32(data + 32);
  // INT32_MIN is refused because it can't be negated below.
  if (width <= 0 || height == 0 || height == INT32_MIN || width > 32768) return std::nullopt;
  bool top_down = height < 0;
  int rows = top_down ? -height : height;
  // Limits the pixel buffer to 64 Mi pixels before anything is allocated.
  if (rows > 32768 || static_cast<long long>(width) * rows > 64ll * 1024 * 1024)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return std::nullopt;
  if (compression != BI_RGB && compression != BI_BITFIELDS) return std::nullopt;

  size_t offset = header_size;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  if (compression == BI_BITFIELDS) {
    if (bits != 16 && bits != 32) return std::nullopt;
    // Longer headers hold the masks themselves, from byte 40, with an alpha mask from 56 bytes on.
    // After a shorter header the three colour masks follow as 12 extra bytes.
    if (header_size >= 52) {
      for (size_t i = 0; i < 3; ++i) masks[i] = Read32(data + 40 + 4 * i);
      if (header_size >= 56) masks[3] = Read32(data + 52);
    } else {
      if (size < offset + 12) return std::nullopt;
      for (size_t i = 0; i < 3; ++i) masks[i] = Read32(data + offset + 4 * i);
      offset += 12;
    }
  } else if (bits == 16) {
    // Without masks of its own, 16-bit data has five bits each for red, green and blue.
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }

  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    // Zero stands for a full table: 16 entries at 4 bits. Entries are stored blue, green, red, and
    // their fourth byte is ignored.
    size_t count = colors_used ? colors_used : (1u << bits);
    if (count > 256) return std::nullopt;
    if (size < offset + count * 4) return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* q = data + offset + i * 4;
      palette.push_back(0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0]);
    }
    offset += count * 4;
  }

  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which take 12 bytes.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // Dividing the bytes left by the stride avoids a product that could overflow. The stride is at
  // least 4, since width is positive.
  if (size < offset || (size - offset) / stride < static_cast<size_t>(rows)) return std::nullopt;

  DecodedImage image;
  image.width = width;
  image.height = rows;
  image.bits_per_pixel = bits;
  image.has_alpha = bits == 32 && (compression == BI_RGB || masks[3] != 0);
  image.pixels.resize(static_cast<size_t>(width) * rows);
  for (int y = 0; y < rows; ++y) {
    // Rows are stored bottom-up unless the height was negative, so output row 0 then comes from
    // the last stored row.
    const unsigned char* row =
        data + offset + stride * static_cast<size_t>(top_down ? y : rows - 1 - y);
    std::uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      switch (bits) {
        case 1:
        case 4:
        case 8: {
          size_t bit = static_cast<size_t>(x) * bits;
          // The leftmost pixel is in the highest bits. At 4 bits, x = 1 starts at bit 4 and is
          // shifted by 0, which gives the low nibble. An index beyond the table becomes opaque
          // black.
          unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          pixel = index < palette.size() ? palette[index] : 0xFF000000u;
          break;
        }
        case 16: {
          std::uint32_t v = Read16(row + 2 * static_cast<size_t>(x));
          pixel = 0xFF000000u | (Field(v, masks[0]) << 16) | (Field(v, masks[1]) << 8) |
                  Field(v, masks[2]);
          break;
        }
        case 24:
          pixel = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) |
                  row[3 * static_cast<size_t>(x)];
          break;
        case 32: {
          std::uint32_t v = Read32(row + 4 * static_cast<size_t>(x));
          if (compression == BI_RGB) {
            pixel = v;
          } else {
            // Without an alpha mask the pixel is opaque.
            unsigned a = masks[3] ? Field(v, masks[3]) : 255;
            pixel = (a << 24) | (Field(v, masks[0]) << 16) | (Field(v, masks[1]) << 8) |
                    Field(v, masks[2]);
          }
          break;
        }
      }
      out[x] = pixel;
    }
  }
  return image;
}

std::optional<DecodedImage> DecodeBmpFile(const unsigned char* data, size_t size) {
  // The 14-byte file header must be followed by at least a 40-byte DIB header.
  if (!data || size < 14 + 40 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  std::uint32_t pixel_offset = Read32(data + 10);
  std::optional<DecodedImage> image = DecodeDib(data + 14, size - 14);
  (void)pixel_offset;  // the DIB is read packed: header, colours, pixels
  return image;
}

std::optional<DecodedImage> DecodeIconImage(const unsigned char* data, size_t size) {
  if (LooksLikePng(data, size)) return DecodePng(data, size);
  if (!data || size < 40) return std::nullopt;
  // The DIB's height counts the colour picture and the AND mask.
  std::vector<unsigned char> copy(data, data + size);
  auto height = static_cast<std::int32_t>(Read32(data + 8));
  auto width = static_cast<std::int32_t>(Read32(data + 4));
  // The height covers two equal halves, so it must be positive and even; a 32-pixel icon stores
  // 64.
  if (height <= 0 || (height & 1) || width <= 0) return std::nullopt;
  std::int32_t half = height / 2;
  // The halved height goes into the copy, so that DecodeDib reads the colour rows only.
  std::memcpy(copy.data() + 8, &half, 4);
  std::optional<DecodedImage> image = DecodeDib(copy.data(), copy.size());
  if (!image) return std::nullopt;
  // Find where the colour pixels end: the mask follows, 1 bpp, bottom-up.
  int bits = Read16(data + 14);
  std::uint32_t header_size = Read32(data);
  std::uint32_t colors_used = Read32(data + 32);
  size_t offset = header_size;
  if (bits <= 8) offset += static_cast<size_t>(colors_used ? colors_used : (1u << bits)) * 4;
  offset += ((static_cast<size_t>(width) * bits + 31) / 32) * 4 * static_cast<size_t>(half);
  size_t mask_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  // If the data ends before a complete mask, the mask is ignored and no pixel is made transparent
  // by it.
  bool has_mask = size >= offset + mask_stride * static_cast<size_t>(half);
  bool alpha_used = false;
  // A 32-bit picture whose alpha bytes are all zero would be invisible, so it is treated as having
  // no alpha and the mask decides.
  if (bits == 32)
    for (std::uint32_t p : image->pixels)
      if (p >> 24) alpha_used = true;
  for (int y = 0; y < half; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t& pixel = image->pixels[static_cast<size_t>(y) * width + x];
      bool transparent = false;
      if (has_mask) {
        const unsigned char* mask_row =
            data + offset + mask_stride * static_cast<size_t>(half - 1 - y);
        transparent = (mask_row[x / 8] >> (7 - x % 8)) & 1;
      }
      if (bits == 32 && alpha_used) continue;  // the alpha channel rules
      // Where the mask is 1 the colour is XORed onto the screen (black leaves it as it is).
      pixel = transparent ? (pixel & 0x00FFFFFFu) : (pixel | 0xFF000000u);
      // Alpha is already cleared here, so a non-zero pixel means a colour other than black under
      // the mask.
      if (transparent && pixel) image->inverts = true;
    }
  }
  // The mask now lives in the alpha bytes, whatever the source depth was.
  image->has_alpha = true;
  return image;
}

}  // namespace platform::gdi
