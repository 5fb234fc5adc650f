// A picture file's declared size must be backed by its data before the decoder allocates
// for it: a PNG of a few dozen bytes that declares 8192 × 8192 pixels is refused without
// asking for its 256 MB. This program replaces the global operator new to watch the
// largest request made while a case runs, so it stands apart from the other drawing tests.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

#include <win32/gdiplus.h>
#include <win32/objidl.h>
#include <win32/windows.h>

#include "fixture_images.h"
#include "gdi/image_decode.h"

namespace {

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

}  // namespace

void* operator new(std::size_t size) {
  if (g_watching.load(std::memory_order_relaxed)) {
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

namespace fx = gdi_fixtures;

// The largest single allocation `work` makes.
template <typename Work>
std::size_t LargestAllocation(Work work) {
  g_largest = 0;
  g_watching = true;
  work();
  g_watching = false;
  return g_largest;
}

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(fx::Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// A valid 1 × 1 PNG whose header (with a matching checksum) declares width × height.
fx::Bytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
  fx::Bytes png = fx::MakePng(1, 1, [](int, int) { return 0xFF102030u; });
  // Signature (8), IHDR length and type (8), then width and height; its CRC after 13 bytes.
  PutBigEndian(png, 16, width);
  PutBigEndian(png, 20, height);
  PutBigEndian(png, 29, Crc32(png.data() + 12, 4 + 13));
  return png;
}

Gdiplus::Image* ImageFromBytes(const fx::Bytes& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) return nullptr;
  Gdiplus::Image* image = Gdiplus::Image::FromStream(stream);
  stream->Release();
  return image;
}

// Every way the program decodes PNG data; true when it gave a picture.
struct Decoder {
  const char* name;
  bool (*decode)(fx::Bytes& bytes);
};

const Decoder kDecoders[] = {
    {"PNG decoder",
     [](fx::Bytes& bytes) {
       return platform::gdi::DecodePng(bytes.data(), bytes.size()).has_value();
     }},
    {"icon from bytes",
     [](fx::Bytes& bytes) {
       HICON icon = CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), TRUE,
                                             0x00030000, 16, 16, 0);
       if (icon != nullptr) DestroyIcon(icon);
       return icon != nullptr;
     }},
    {"GDI+ image from a stream",
     [](fx::Bytes& bytes) {
       Gdiplus::Image* image = ImageFromBytes(bytes);
       const bool decoded = image != nullptr && image->GetLastStatus() == Gdiplus::Ok;
       delete image;
       return decoded;
     }},
};

TEST(PictureBudget, APngDeclaringMorePixelsThanItsDataCanHoldIsRefusedBeforeAllocating) {
  fx::Bytes bomb = PngDeclaring(8192, 8192);
  ASSERT_LT(bomb.size(), 100u);
  for (const Decoder& decoder : kDecoders) {
    bool decoded = true;
    const std::size_t largest = LargestAllocation([&] { decoded = decoder.decode(bomb); });
    EXPECT_FALSE(decoded) << decoder.name;
    EXPECT_LT(largest, 1u << 20) << decoder.name << " asked for " << largest << " bytes";
  }
}

TEST(PictureBudget, ALargePictureThatCompressesWellStillDecodes) {
  // 2048 × 2048 of one colour: 16 MB of pixels from a few kilobytes, near deflate's limit.
  fx::Bytes png = fx::MakePng(2048, 2048, [](int, int) { return 0xFF336699u; });
  ASSERT_LT(png.size(), 64u * 1024);
  for (const Decoder& decoder : kDecoders) EXPECT_TRUE(decoder.decode(png)) << decoder.name;
}

}  // namespace
