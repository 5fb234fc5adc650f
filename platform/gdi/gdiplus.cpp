// The GDI+ subset: images decoded to straight-alpha pixels and drawn over a DC.
#include <win32/gdiplus.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "gdi/canvas.h"
#include "gdi/icon.h"
#include "gdi/image_decode.h"
#include "gdi/pixel_math.h"

namespace Gdiplus {

// Holder for one decoded picture. Image tests its pointer for null to tell a loaded picture from a
// failed load, so no empty ImagePixels is ever made for a failure.
struct ImagePixels {
  platform::gdi::DecodedImage image;
};

namespace {

// Starts at 1 so that the first token handed out is not zero, and is atomic so that startups on
// several threads get different tokens.
std::atomic<ULONG_PTR> next_token{1};

// Picks the decoder by the leading bytes, never by a file name. Every path sets status, and the
// result is non-null exactly when status is Ok; the Image constructors pass their last_status_
// straight in and rely on that.
std::shared_ptr<ImagePixels> Decode(const unsigned char* data, size_t size, Status& status) {
  std::optional<platform::gdi::DecodedImage> image;
  if (platform::gdi::LooksLikePng(data, size))
    image = platform::gdi::DecodePng(data, size);
  else if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    image = platform::gdi::DecodeBmpFile(data, size);
  else {
    status = UnknownImageFormat;
    return nullptr;
  }
  if (!image) {
    status = OutOfMemory;  // what GDI+ answers for damaged picture data
    return nullptr;
  }
  status = Ok;
  auto pixels = std::make_shared<ImagePixels>();
  pixels->image = std::move(*image);
  return pixels;
}

}  // namespace

Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                             GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3) return UnsupportedGdiplusVersion;
  // Without its background thread GDI+ returns hook functions through output, so that mode cannot
  // be asked for without a place to put them.
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (output) *output = GdiplusStartupOutput{nullptr, nullptr};
  *token = next_token++;
  return Ok;
}

// Nothing to shut down: the stand-in keeps no state between GdiplusStartup and here.
void WINAPI GdiplusShutdown(ULONG_PTR) {}

Image::Image(const WCHAR* filename, BOOL) {
  std::optional<std::string> bytes = platform::gdi::ReadWholeFile(filename);
  if (!bytes) {
    // ReadWholeFile gives nullopt for a null name as well as for a file it cannot open or that
    // passes its size cap, so the null name is told apart here.
    last_status_ = filename ? FileNotFound : InvalidParameter;
    return;
  }
  pixels_ =
      Decode(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), last_status_);
}

Image::Image(IStream* stream, BOOL) {
  if (!stream) {
    last_status_ = InvalidParameter;
    return;
  }
  std::string bytes;
  // 64 MB, that is 67,108,864 bytes. The cap is tested after each append, so the buffer can pass
  // it by at most one 16,384-byte chunk before the load is given up.
  constexpr size_t kMaxBytes = 64u << 20;
  char chunk[16384];
  for (;;) {
    // Reset on each pass, so that a stream which leaves the count untouched adds nothing and ends
    // the loop instead of repeating the last chunk.
    ULONG read = 0;
    HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
    if (FAILED(hr)) {
      last_status_ = Win32Error;
      return;
    }
    bytes.append(chunk, read);
    if (bytes.size() > kMaxBytes) {
      last_status_ = OutOfMemory;
      return;
    }
    // A chunk that is not full marks the end of the data. A stream of exactly 32,768 bytes takes a
    // third pass, which reads 0 bytes and stops here.
    if (read < sizeof chunk) break;
  }
  pixels_ =
      Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), last_status_);
}

Image::~Image() = default;

// The caller owns the returned object. A failed load still returns an Image; the failure shows in
// GetLastStatus, and the width and height are 0.
Image* Image::FromFile(const WCHAR* filename, BOOL icm) {
  return new Image(filename, icm);
}
Image* Image::FromStream(IStream* stream, BOOL icm) {
  return new Image(stream, icm);
}

UINT Image::GetWidth() {
  return pixels_ ? static_cast<UINT>(pixels_->image.width) : 0;
}
UINT Image::GetHeight() {
  return pixels_ ? static_cast<UINT>(pixels_->image.height) : 0;
}
Status Image::GetLastStatus() const {
  Status status = last_status_;
  // A failed load has no pixels and keeps its error however often it is read.
  if (pixels_) last_status_ = Ok;  // reading the status resets it, as in GDI+
  return status;
}

Graphics::Graphics(HDC dc) : dc_(dc) {
  // A bad DC is only recorded here; DrawImage looks the handle up again on every call, as it may
  // have been deleted in between.
  if (!platform::gdi::FindDC(dc)) last_status_ = InvalidParameter;
}

Status Graphics::GetLastStatus() const {
  Status status = last_status_;
  last_status_ = Ok;
  return status;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  if (!image || !image->pixels()) return last_status_ = InvalidParameter;
  INT w = static_cast<INT>(image->GetWidth()), h = static_cast<INT>(image->GetHeight());
  return DrawImage(image, Rect(x, y, w, h), 0, 0, w, h, UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  // Must come before the sizes are read, since the arguments below dereference image.
  if (!image || !image->pixels()) return last_status_ = InvalidParameter;
  return DrawImage(image, Rect(x, y, width, height), 0, 0, static_cast<INT>(image->GetWidth()),
                   static_cast<INT>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, const Rect& destination) {
  return DrawImage(image, destination.X, destination.Y, destination.Width, destination.Height);
}

// Straight alpha over the destination: each channel becomes
// (src × a + dst × (255 − a) + 127) / 255. Source pixels outside the picture are skipped.
Status Graphics::DrawImage(Image* image, const Rect& dst, INT srcx, INT srcy, INT srcwidth,
                           INT srcheight, Unit srcUnit, const ImageAttributes*, void*, void*) {
  using namespace platform::gdi;
  DeviceContext* dc = FindDC(dc_);
  if (!dc) return last_status_ = InvalidParameter;
  if (!image || !image->pixels()) return last_status_ = InvalidParameter;
  if (srcUnit != UnitPixel) return last_status_ = NotImplemented;
  // An empty rectangle is a successful no-op that leaves the stored status alone. It also keeps
  // the divisions by dst.Width and dst.Height below from dividing by zero.
  if (dst.Width <= 0 || dst.Height <= 0 || srcwidth <= 0 || srcheight <= 0) return Ok;
  const DecodedImage& picture = image->pixels()->image;
  Canvas canvas(*dc);
  int left = canvas.SurfaceX(dst.X), top = canvas.SurfaceY(dst.Y);
  // Added as 64-bit values, so that a far-off origin plus a large width cannot overflow before it
  // is clamped.
  int right = ClampCoordinate(static_cast<long long>(left) + dst.Width);
  int bottom = ClampCoordinate(static_cast<long long>(top) + dst.Height);
  bool mono = dc->monochrome;
  canvas.ForEachSpan(
      RECT{left, top, right, bottom}, [&](std::uint32_t* row, int x0, int x1, int y) {
        // Takes the source row under the centre of the destination row, with no averaging.
        // Enlarging 2 rows to 4 from srcy 0, destination rows 0 to 3 give 2/8, 6/8, 10/8 and 14/8,
        // so source rows 0, 0, 1 and 1. Columns work the same way.
        long long sy = srcy + (2LL * (y - top) + 1) * srcheight / (2LL * dst.Height);
        if (sy < 0 || sy >= picture.height) return;
        const std::uint32_t* in = picture.pixels.data() + static_cast<size_t>(sy) * picture.width;
        for (int x = x0; x < x1; ++x) {
          long long sx = srcx + (2LL * (x - left) + 1) * srcwidth / (2LL * dst.Width);
          if (sx < 0 || sx >= picture.width) continue;
          std::uint32_t s = in[sx];
          unsigned a = s >> 24;
          // A fully transparent source pixel leaves the destination word exactly as it was.
          if (a == 0) continue;
          std::uint32_t& d = row[x - x0];
          std::uint32_t out = MixPixels(s, d, a, true);
          d = mono ? MonochromePixel(out) : out;
        }
      });
  return Ok;
}

}  // namespace Gdiplus
