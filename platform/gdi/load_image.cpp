// LoadBitmapW, LoadIconW and LoadImageW: from the module's resources or from files; and
// CreateIconFromResourceEx: an icon from one image's bytes in memory.
#include <cstring>
#include <string>

#include <win32/kernel.h>

#include "gdi/bitmap_store.h"
#include "gdi/icon.h"
#include "kernel/unicode.h"

namespace platform::gdi {
namespace {

// Turns icon, cursor and bitmap data from a module's resources, a file or caller memory into GDI
// handles. The Win32 entry points at the end check their arguments and hand over to LoadIconImage
// or LoadBitmapImage, or decode the bytes directly. On the icon path a directory is parsed,
// ChooseIconEntry picks one entry, DecodeIconImage decodes it, and IconFromImage scales it and
// makes the handle. Shared icons are remembered in the SharedImages map of GdiTables, so a
// repeated request finds the same handle. Failures inside travel as nullopt and leave as a null
// handle.
struct Bytes {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// The result borrows the resource's memory: nothing is copied or freed here. A resource of size 0
// counts as missing, so callers get at least one byte.
std::optional<Bytes> ResourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
  HRSRC info = FindResourceW(instance, name, type);
  if (!info) return std::nullopt;
  HGLOBAL loaded = LoadResource(instance, info);
  if (!loaded) return std::nullopt;
  const void* data = LockResource(loaded);
  DWORD size = SizeofResource(instance, info);
  if (!data || size == 0) return std::nullopt;
  return Bytes{static_cast<const unsigned char*>(data), size};
}

// Little-endian and byte by byte, so `p` needs no alignment: bytes 20 01 (hex) give 0x0120. The
// caller must have checked the length.
std::uint16_t Read16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Read32(const unsigned char* p) {
  // The top byte is widened to unsigned before the shift; as a promoted int, a value of 0x80 or
  // more would shift into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Icons larger than this on a side are refused rather than scaled.
constexpr int kMaxIconSide = 1024;

// The picture at cx × cy (its own size for 0). An icon's hot spot is its centre; a
// cursor's is given at the picture's own size and scales with it.
HICON IconFromImage(const DecodedImage& image, int cx, int cy, bool shared,
                    std::optional<POINT> cursor_hotspot = std::nullopt) {
  if (cx <= 0) cx = image.width;
  if (cy <= 0) cy = image.height;
  // Tested after the zeros are replaced, so a picture whose own side exceeds the limit is refused
  // too.
  if (cx > kMaxIconSide || cy > kMaxIconSide) return nullptr;
  DecodedImage scaled = ScaleImage(image, cx, cy);
  POINT hotspot{cx / 2, cy / 2};
  if (cursor_hotspot) {
    // The product is formed in 64 bits so that it cannot overflow. A hot spot at x = 8 in a
    // picture 32 wide, drawn at 48, lands at 8 * 48 / 32 = 12.
    hotspot =
        POINT{static_cast<LONG>(static_cast<long long>(cursor_hotspot->x) * cx / image.width),
              static_cast<LONG>(static_cast<long long>(cursor_hotspot->y) * cy / image.height)};
  }
  // Having a hot spot is what marks the picture as a cursor, hence is_icon is its negation.
  return CreateIconFromPixels(scaled.width, scaled.height, scaled.pixels.data(), !cursor_hotspot,
                              hotspot, shared, scaled.inverts);
}

// A whole .ico file: ICONDIR, 16-byte entries with file offsets.
std::optional<DecodedImage> IconFromIcoFile(const std::string& file, int cx, int cy) {
  const auto* data = reinterpret_cast<const unsigned char*>(file.data());
  // The length test must come first: it keeps the reads of the 6-byte header inside the file. Type
  // 1 is an icon, type 2 a cursor.
  if (file.size() < 6 || Read16(data) != 0 || (Read16(data + 2) != 1 && Read16(data + 2) != 2))
    return std::nullopt;
  int count = Read16(data + 4);
  // The whole directory must be present before the loop reads it: 3 entries need 6 + 3 * 16 = 54
  // bytes.
  if (count == 0 || file.size() < 6 + static_cast<size_t>(count) * 16) return std::nullopt;
  std::vector<IconEntryInfo> entries;
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    const unsigned char* e = data + 6 + 16 * i;
    // A side is stored in one byte, where 0 stands for 256.
    entries.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, Read16(e + 6)});
  }
  int chosen = ChooseIconEntry(entries.data(), count, cx, cy);
  const unsigned char* e = data + 6 + 16 * static_cast<size_t>(chosen);
  std::uint32_t size = Read32(e + 8), offset = Read32(e + 12);
  // Subtracting after the offset test avoids a sum that could wrap in 32 bits. In a file of 1000
  // bytes, offset 900 leaves 100, so a size of 200 is refused.
  if (offset > file.size() || size > file.size() - offset) return std::nullopt;
  return DecodeIconImage(data + offset, size);
}

// An RT_GROUP_ICON resource and the RT_ICON it picks.
std::optional<DecodedImage> IconFromResource(HINSTANCE instance, LPCWSTR name, int cx, int cy) {
  std::optional<Bytes> group = ResourceBytes(instance, name, RT_GROUP_ICON);
  if (!group || group->size < 6) return std::nullopt;
  int count = Read16(group->data + 4);
  // Group entries take 14 bytes, not 16: they end in a 2-byte resource id where the file format
  // has a 4-byte offset.
  if (count == 0 || group->size < 6 + static_cast<size_t>(count) * 14) return std::nullopt;
  std::vector<IconEntryInfo> entries;
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    const unsigned char* e = group->data + 6 + 14 * i;
    entries.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, Read16(e + 6)});
  }
  int chosen = ChooseIconEntry(entries.data(), count, cx, cy);
  // The id sits at byte 12 of the entry and names an RT_ICON resource in the same module.
  WORD id = Read16(group->data + 6 + 14 * static_cast<size_t>(chosen) + 12);
  std::optional<Bytes> image = ResourceBytes(instance, MAKEINTRESOURCEW(id), RT_ICON);
  if (!image) return std::nullopt;
  return DecodeIconImage(image->data, image->size);
}

// Builds the cache key from everything that selects the picture, e.g. "4096|1|32|32|#101". The '#'
// keeps id 101 apart from a resource named "101", and the name comes last so that a '|' in it
// cannot be taken for a separator.
std::string SharedKey(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy) {
  std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(instance));
  for (long long part :
       {static_cast<long long>(type), static_cast<long long>(cx), static_cast<long long>(cy)}) {
    key += '|';
    key += std::to_string(part);
  }
  key += '|';
  if (IS_INTRESOURCE(name)) {
    key += '#';
    key += std::to_string(reinterpret_cast<std::uintptr_t>(name));
  } else {
    key += Utf16ToUtf8(name);
  }
  return key;
}

HANDLE LoadIconImage(HINSTANCE instance, LPCWSTR name, int cx, int cy, UINT flags) {
  if (cx > kMaxIconSide || cy > kMaxIconSide) return nullptr;
  bool shared = (flags & LR_SHARED) != 0;
  // System icons bypass the size and the cache key below; SystemIcon gets only the id.
  if (!instance && IS_INTRESOURCE(name) && !(flags & LR_LOADFROMFILE))
    return SystemIcon(static_cast<int>(reinterpret_cast<std::uintptr_t>(name)));
  // Zeros become 32 before the key is built, so with LR_DEFAULTSIZE a request for 0 and one for 32
  // share an entry.
  if ((flags & LR_DEFAULTSIZE) && cx == 0) cx = 32;
  if ((flags & LR_DEFAULTSIZE) && cy == 0) cy = 32;
  std::string key;
  if (shared) {
    key = SharedKey(instance, name, IMAGE_ICON, cx, cy);
    auto& cache = GdiTables::Get().SharedImages();
    auto it = cache.find(key);
    // A remembered handle may have gone stale since; then the icon is loaded again and the entry
    // replaced below.
    if (it != cache.end() && FindIcon(static_cast<HICON>(it->second))) return it->second;
  }
  std::optional<DecodedImage> image;
  if (flags & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name)) return nullptr;
    std::optional<std::string> file = ReadWholeFile(name);
    if (file) image = IconFromIcoFile(*file, cx ? cx : 32, cy ? cy : 32);
  } else {
    // A size still 0 here chooses an entry as if for 32, but IconFromImage receives the 0 and
    // keeps the chosen picture's own size. With 16 and 48 on offer, the 48 is picked and stays 48.
    image = IconFromResource(instance, name, cx ? cx : 32, cy ? cy : 32);
  }
  if (!image) return nullptr;
  HICON icon = IconFromImage(*image, cx, cy, shared);
  if (shared) GdiTables::Get().SharedImages()[key] = icon;
  return icon;
}

// A file starts with a BITMAPFILEHEADER while a resource holds the bare DIB, hence the two
// decoders. The decoded image owns its pixels, so the file's bytes may go out of scope before the
// bitmap is made.
HANDLE LoadBitmapImage(HINSTANCE instance, LPCWSTR name, UINT flags) {
  std::optional<DecodedImage> image;
  if (flags & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name)) return nullptr;
    std::optional<std::string> file = ReadWholeFile(name);
    if (file)
      image = DecodeBmpFile(reinterpret_cast<const unsigned char*>(file->data()), file->size());
  } else {
    std::optional<Bytes> bytes = ResourceBytes(instance, name, RT_BITMAP);
    if (bytes) image = DecodeDib(bytes->data, bytes->size);
  }
  if (!image) return nullptr;
  return BitmapFromImage(*image);
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

HICON WINAPI CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD version, int cx,
                                      int cy, UINT flags) {
  if (!bits || version < 0x00020000 || version > 0x00030000 || cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::optional<POINT> hotspot;
  const unsigned char* image_bits = bits;
  size_t image_size = size;
  // Cursor data begins with the hot spot as two 16-bit values, x then y, ahead of the image: 08 00
  // 04 00 gives (8, 4). The decoder must be handed the bytes after them.
  if (!icon) {
    if (size < 4) return nullptr;
    hotspot = POINT{Read16(bits), Read16(bits + 2)};
    image_bits += 4;
    image_size -= 4;
  }
  std::optional<DecodedImage> image = DecodeIconImage(image_bits, image_size);
  if (!image) return nullptr;
  if ((flags & LR_DEFAULTSIZE) && cx == 0) cx = 32;
  if ((flags & LR_DEFAULTSIZE) && cy == 0) cy = 32;
  // Passed as unshared whatever `flags` says, and not entered in SharedImages, so each call makes
  // a new icon.
  return IconFromImage(*image, cx, cy, false, hotspot);
}

HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  if (!name) return nullptr;
  return static_cast<HBITMAP>(LoadBitmapImage(instance, name, 0));
}

// Asks for a shared icon at 32 × 32, so loading the same name again returns the same handle while
// that icon lives.
HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
  if (!name) return nullptr;
  return static_cast<HICON>(LoadIconImage(instance, name, 32, 32, LR_SHARED));
}

// Bitmaps loaded here are never shared (LR_SHARED is ignored for them).
HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  // A null name must stop here, because IS_INTRESOURCE would take it for resource id 0.
  if (!name || cx < 0 || cy < 0) return nullptr;
  switch (type) {
    case IMAGE_BITMAP:
      return LoadBitmapImage(instance, name, flags);
    case IMAGE_ICON:
    case IMAGE_CURSOR:
      return LoadIconImage(instance, name, cx, cy, flags);
    default:
      return nullptr;
  }
}
