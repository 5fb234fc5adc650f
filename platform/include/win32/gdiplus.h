// The GDI+ subset of the platform layer: start-up, images decoded from files or streams
// (PNG and BMP), their size, and drawing them on a DC with their own alpha.
//
// Departures from GDI+: images draw at their pixel size whatever resolution the file
// records; scaling is nearest neighbour; GdiplusStartup is not required before use.
#pragma once

#include <memory>

#include <win32/gdi.h>
#include <win32/objidl.h>

namespace Gdiplus {

using REAL = float;

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

enum Unit {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6,
};

using DebugEventProc = void(WINAPI*)(int level, CHAR* message);

struct GdiplusStartupInput {
  UINT32 GdiplusVersion = 1;
  DebugEventProc DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;
  GdiplusStartupInput(DebugEventProc callback = nullptr, BOOL suppress_background = FALSE,
                      BOOL suppress_codecs = FALSE)
      : DebugEventCallback(callback),
        SuppressBackgroundThread(suppress_background),
        SuppressExternalCodecs(suppress_codecs) {}
};

struct GdiplusStartupOutput {
  void* NotificationHook;
  void* NotificationUnhook;
};

// Versions 1 to 3 are accepted; the token is never 0.
Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                             GdiplusStartupOutput* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);

class Rect {
 public:
  Rect() : X(0), Y(0), Width(0), Height(0) {}
  Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
  INT GetLeft() const { return X; }
  INT GetTop() const { return Y; }
  INT GetRight() const { return X + Width; }
  INT GetBottom() const { return Y + Height; }
  INT X, Y, Width, Height;
};

class RectF {
 public:
  RectF() : X(0), Y(0), Width(0), Height(0) {}
  RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
  REAL X, Y, Width, Height;
};

class ImageAttributes;

struct ImagePixels;  // decoded picture, straight alpha

class Image {
 public:
  // Decodes the whole file (colour management is accepted and has no effect).
  explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  // Reads the stream from its current position to its end and decodes the bytes.
  explicit Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);

  UINT GetWidth();
  UINT GetHeight();
  Status GetLastStatus() const;

  const ImagePixels* pixels() const { return pixels_.get(); }

 protected:
  std::shared_ptr<ImagePixels> pixels_;
  mutable Status last_status_ = Ok;
};

class Bitmap : public Image {
 public:
  explicit Bitmap(const WCHAR* filename, BOOL useIcm = FALSE) : Image(filename, useIcm) {}
  explicit Bitmap(IStream* stream, BOOL useIcm = FALSE) : Image(stream, useIcm) {}
  static Bitmap* FromFile(const WCHAR* filename, BOOL useIcm = FALSE) {
    return new Bitmap(filename, useIcm);
  }
  static Bitmap* FromStream(IStream* stream, BOOL useIcm = FALSE) {
    return new Bitmap(stream, useIcm);
  }
};

class Graphics {
 public:
  explicit Graphics(HDC dc);
  ~Graphics() = default;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }

  // The image's top-left at (x, y), unscaled.
  Status DrawImage(Image* image, INT x, INT y);
  // The whole image stretched to (x, y, width, height).
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  Status DrawImage(Image* image, const Rect& destination);
  // The source rectangle (UnitPixel) stretched to the destination rectangle.
  Status DrawImage(Image* image, const Rect& destination, INT srcx, INT srcy, INT srcwidth,
                   INT srcheight, Unit srcUnit, const ImageAttributes* attributes = nullptr,
                   void* callback = nullptr, void* callbackData = nullptr);
  Status GetLastStatus() const;

 private:
  HDC dc_;
  mutable Status last_status_ = Ok;
};

}  // namespace Gdiplus
