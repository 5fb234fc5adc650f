// Icons and cursors for the rest of the platform layer: the window layer makes its cursors
// with CreateIconFromPixels and reads them back with FindIcon (same table as HICON).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <win32/gdi.h>

#include "gdi/image_decode.h"
#include "gdi/objects.h"

namespace platform::gdi {

// `inverts`: pixels of alpha 0 hold a colour that drawing XORs (DecodedImage::inverts).
HICON CreateIconFromPixels(int width, int height, const std::uint32_t* argb, bool is_icon,
                           POINT hotspot, bool shared, bool inverts = false);
// Null for a stale handle.
const IconObject* FindIcon(HICON icon);

// The colour of destination pixel (x, y) when a width × height picture is drawn at cx × cy:
// the alpha-weighted average of the source pixels under it (one pixel when enlarging).
std::uint32_t AverageArea(const std::uint32_t* pixels, int width, int height, int x, int y, int cx,
                          int cy);
// The picture scaled to width × height with AverageArea.
DecodedImage ScaleImage(const DecodedImage& image, int width, int height);

// Chooses among (width, height, bits) entries the one Windows would for cx × cy: an exact
// size, else the smallest larger one, else the largest; the deepest colour among equals.
struct IconEntryInfo {
  int width;
  int height;
  int bits;
};
int ChooseIconEntry(const IconEntryInfo* entries, int count, int cx, int cy);

// A synthetic system icon (IDI_APPLICATION, IDI_ERROR, ...), or null for another id.
HICON SystemIcon(int id);

// Whole-file read for LR_LOADFROMFILE (capped; nullopt on any failure).
std::optional<std::string> ReadWholeFile(LPCWSTR path);

}  // namespace platform::gdi
