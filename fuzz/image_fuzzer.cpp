// BMP, PNG and ICO decoding through the calls the program and the framework make: bitmap
// and icon files (LoadImageW from a file), bitmaps and icon groups from resources
// (LoadBitmapW, LoadImageW), an icon made from bytes in memory (CreateIconFromResourceEx,
// as an icon and as a cursor), and PNG through GDI+ from a stream. Whatever loads is drawn,
// unscaled and stretched.
//
// Input: a byte picks the call, two bytes the size asked for an icon (0: the default),
// then the bytes. For an icon group, a piece with a length byte is the group directory,
// and the rest holds its icon images: resource 1 all of it, 2 its first half, 3 its second.
//
// Beyond "no crash": a decode never reads outside its input (the bytes in memory and the
// resources lie in blocks of exactly their size); a loaded bitmap or icon reports a
// positive size no larger than the decoders allow.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <win32/gdiplus.h>
#include <win32/objidl.h>
#include <win32/windows.h>

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_file.h"
#include "platform/kernel/embedded_resources.h"
#include "tests/support/memory_canvas.h"

namespace {

constexpr const char* kTarget = "image";
using fuzzing::Expect;

testsupport::MemoryCanvas& Canvas() {
  static testsupport::MemoryCanvas canvas(96, 80);
  return canvas;
}

std::u16string Wide(const std::string& path) {
  return std::u16string(path.begin(), path.end());
}

// Bytes in a heap block of exactly their size, where a read past the end is caught.
struct ExactBytes {
  explicit ExactBytes(std::string_view bytes)
      : data(new unsigned char[bytes.size() ? bytes.size() : 1]), size(bytes.size()) {
    std::memcpy(data.get(), bytes.data(), bytes.size());
  }
  std::unique_ptr<unsigned char[]> data;
  std::size_t size;
};

void DrawBitmap(HBITMAP bitmap) {
  if (!bitmap) return;
  BITMAP info{};
  Expect(GetObjectW(bitmap, sizeof info, &info) != 0, kTarget, "a loaded bitmap has no size");
  Expect(info.bmWidth > 0 && info.bmHeight > 0, kTarget, "a loaded bitmap is empty");
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(Canvas().dc(), 0, 0, 96, 80, source, 0, 0, SRCCOPY);
  StretchBlt(Canvas().dc(), 5, 5, 40, 30, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
  AlphaBlend(Canvas().dc(), 0, 0, 17, 13, source, 0, 0, info.bmWidth, info.bmHeight, blend);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
}

void DrawIcon(HICON icon) {
  if (!icon) return;
  ICONINFO info{};
  Expect(GetIconInfo(icon, &info) != FALSE, kTarget, "a loaded icon has no bitmaps");
  BITMAP colour{};
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof colour, &colour)) {
    Expect(colour.bmWidth > 0 && colour.bmHeight > 0 && colour.bmWidth <= 1024 &&
               colour.bmHeight <= 1024,
           kTarget, "an icon of an impossible size");
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  DrawIconEx(Canvas().dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  DrawIconEx(Canvas().dc(), 10, 10, icon, 48, 20, 0, nullptr, DI_NORMAL);
  DrawIconEx(Canvas().dc(), 60, 40, icon, 16, 16, 0, nullptr, DI_MASK);
  DestroyIcon(icon);
}

void DrawPng(std::string_view bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!memory) return;
  std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
    GlobalFree(memory);
    return;
  }
  Gdiplus::Image* image = Gdiplus::Image::FromStream(stream);
  stream->Release();
  if (image && image->GetLastStatus() == Gdiplus::Ok) {
    Gdiplus::Graphics graphics(Canvas().dc());
    graphics.DrawImage(image, 0, 0);
    graphics.DrawImage(image, 3, 4, 50, 20);
    graphics.DrawImage(image, Gdiplus::Rect(10, 10, 30, 30), 2, 2, 5, 5, Gdiplus::UnitPixel);
  }
  delete image;
}

// Resources made of the input for the length of one call.
class InputResources {
 public:
  void Add(LPCWSTR type, WORD id, std::string_view bytes) {
    blocks_.push_back(std::make_unique<ExactBytes>(bytes));
    const auto type_id = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(type));
    entries_.push_back({nullptr, type_id, nullptr, id, blocks_.back()->data.get(), bytes.size()});
  }
  platform::ScopedResourceRegistration Register() const {
    return platform::ScopedResourceRegistration(entries_.data(), entries_.size());
  }

 private:
  std::vector<std::unique_ptr<ExactBytes>> blocks_;
  std::vector<platform::EmbeddedResource> entries_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::ScratchFile bmp_file("input.bmp");
  static const fuzzing::ScratchFile ico_file("input.ico");
  fuzzing::FuzzInput input(data, size);
  const int call = input.Byte() % 7;
  const int cx = input.Byte();
  const int cy = input.Byte();
  HMODULE program = GetModuleHandleW(nullptr);

  switch (call) {
    case 0: {
      bmp_file.Write(input.Rest());
      const std::u16string path = Wide(bmp_file.path());
      DrawBitmap(static_cast<HBITMAP>(
          LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
      break;
    }
    case 1: {
      ico_file.Write(input.Rest());
      const std::u16string path = Wide(ico_file.path());
      DrawIcon(static_cast<HICON>(
          LoadImageW(nullptr, path.c_str(), IMAGE_ICON, cx, cy, LR_LOADFROMFILE)));
      break;
    }
    case 2:
    case 3: {
      const ExactBytes bytes(input.Rest());
      DrawIcon(CreateIconFromResourceEx(bytes.data.get(), static_cast<DWORD>(bytes.size), call == 2,
                                        0x00030000, cx, cy, LR_DEFAULTCOLOR));
      break;
    }
    case 4:
      DrawPng(input.Rest());
      break;
    case 5: {
      InputResources resources;
      resources.Add(RT_BITMAP, 1, input.Rest());
      const auto registration = resources.Register();
      DrawBitmap(LoadBitmapW(program, MAKEINTRESOURCEW(1)));
      DrawBitmap(static_cast<HBITMAP>(
          LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
      break;
    }
    default: {
      InputResources resources;
      resources.Add(RT_GROUP_ICON, 1, input.Piece());
      const std::string_view images = input.Rest();
      resources.Add(RT_ICON, 1, images);
      resources.Add(RT_ICON, 2, images.substr(0, images.size() / 2));
      resources.Add(RT_ICON, 3, images.substr(images.size() / 2));
      const auto registration = resources.Register();
      DrawIcon(static_cast<HICON>(
          LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR)));
      break;
    }
  }
  return 0;
}
