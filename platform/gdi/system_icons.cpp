// Synthetic system icons (IDI_*): simple 32 × 32 pictures in the usual colours.
#include <cmath>
#include <vector>

#include "gdi/icon.h"

namespace platform::gdi {
namespace {

constexpr int kSize = 32;

// A row-by-row canvas that starts with all pixels zero, so whatever is not drawn stays
// transparent. Later shapes overwrite earlier ones, and Set drops points outside the picture.
struct Picture {
  std::vector<std::uint32_t> pixels =
      std::vector<std::uint32_t>(static_cast<size_t>(kSize) * kSize, 0);
  void Set(int x, int y, std::uint32_t p) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) pixels[static_cast<size_t>(y) * kSize + x] = p;
  }
  // Tests pixel centres, hence the 0.5. With centre 16 and radius 15, column 1 is reached (14.5
  // away) and column 0 is not (15.5 away).
  void Disc(double cx, double cy, double r, std::uint32_t p) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Set(x, y, p);
  }
  void Box(int x0, int y0, int x1, int y1, std::uint32_t p) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, p);
  }
};

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

// The white box lies one pixel inside the grey one, which leaves a grey frame; the blue bar then
// covers its top four rows.
Picture Application() {
  Picture p;
  p.Box(2, 4, 30, 28, 0xFF404040u);
  p.Box(3, 5, 29, 27, kWhite);
  p.Box(3, 5, 29, 9, 0xFF0A64C8u);
  return p;
}

Picture Round(std::uint32_t color) {
  Picture p;
  p.Disc(16, 16, 15, color);
  return p;
}

Picture Information() {
  Picture p = Round(0xFF1E64C8u);
  p.Disc(16, 9, 2.2, kWhite);
  p.Box(14, 13, 18, 25, kWhite);
  return p;
}

Picture Question() {
  Picture p = Round(0xFF1E64C8u);
  for (int a = 200; a <= 450; a += 3) {
    double t = a * 3.14159265 / 180;
    p.Disc(16 + 5 * std::cos(t), 11 - 5 * std::sin(t), 1.6, kWhite);
  }
  p.Box(15, 15, 18, 20, kWhite);
  p.Disc(16.5, 24, 2, kWhite);
  return p;
}

Picture Error() {
  Picture p = Round(0xFFD22828u);
  // Discs of radius 1.7 at one-pixel steps overlap, so they merge into two thick diagonals that
  // cross at (16, 16).
  for (int i = 9; i <= 23; ++i) {
    p.Disc(i, i, 1.7, kWhite);
    p.Disc(i, 32 - i, 1.7, kWhite);
  }
  return p;
}

Picture Warning() {
  Picture p;
  for (int y = 2; y < 30; ++y) {
    // Half the triangle's width, growing from 0 in row 2 to about 14.5 in row 29. Row 2 sets no
    // pixel, since the nearest centres are 0.5 away; row 3 sets columns 15 and 16.
    double half = (y - 2) * 15.0 / 28.0;
    for (int x = 0; x < kSize; ++x)
      if (std::fabs(x + 0.5 - 16) <= half) p.Set(x, y, 0xFFF0C800u);
  }
  p.Box(15, 10, 18, 21, kBlack);
  p.Box(15, 24, 18, 27, kBlack);
  return p;
}

}  // namespace

// Draws each icon on first request and afterwards returns the same handle from the shared image
// cache. The key prefix keeps these ids apart from other keys in that cache. An unknown id returns
// null before anything is stored.
HICON SystemIcon(int id) {
  std::string key = "system|";
  key += std::to_string(id);
  auto& cache = GdiTables::Get().SharedImages();
  auto it = cache.find(key);
  if (it != cache.end()) return static_cast<HICON>(it->second);
  Picture picture;
  switch (id) {
    case 32512:  // IDI_APPLICATION
    case 32517:  // IDI_WINLOGO
      picture = Application();
      break;
    case 32513:  // IDI_HAND / IDI_ERROR
      picture = Error();
      break;
    case 32514:  // IDI_QUESTION
      picture = Question();
      break;
    case 32515:  // IDI_EXCLAMATION / IDI_WARNING
      picture = Warning();
      break;
    case 32516:  // IDI_ASTERISK / IDI_INFORMATION
      picture = Information();
      break;
    default:
      return nullptr;
  }
  HICON icon = CreateIconFromPixels(kSize, kSize, picture.pixels.data(), true, POINT{16, 16}, true);
  cache[key] = icon;
  return icon;
}

}  // namespace platform::gdi
