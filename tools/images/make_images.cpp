// Draws the program's bitmaps, button strips and icon into a folder at build time, so that
// the repository holds how they are made rather than binary files.
//   make_images OUTDIR  →  frame.bmp panel.bmp close_strip.png minimize_strip.png app.ico,
//                          and icon-N.png at the desktop's icon sizes for installation
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "image_files.h"

namespace {

using images::Picture;

constexpr std::uint32_t kOpaque = 0xff000000;

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  auto channel = [&](int shift) {
    double x = ((a >> shift) & 0xff) * (1 - t) + ((b >> shift) & 0xff) * t;
    return static_cast<std::uint32_t>(std::lround(x)) << shift;
  };
  return channel(24) | channel(16) | channel(8) | channel(0);
}

// Window frame: 11 × 37, sliced by the header, body and footer frame skins (left 5, top 32).
Picture Frame() {
  const int w = 11, h = 37;
  Picture p(w, h, kOpaque | 0xffffff);
  for (int y = 0; y < h; ++y) {
    std::uint32_t border = Mix(kOpaque | 0x146ddf, kOpaque | 0x1574ea, y / double(h - 1));
    p.at(0, y) = border;
    p.at(w - 1, y) = border;
    for (int x = 1; x < w - 1; ++x) {
      if (y <= 30)
        p.at(x, y) = Mix(kOpaque | 0x136dde, kOpaque | 0x0c469a, y / 30.0);
      else if (y == 31)
        p.at(x, y) = kOpaque | 0x1574e9;
      else if (y == h - 1)
        p.at(x, y) = kOpaque | 0x1574ea;
    }
  }
  // Corners outside the rounding: two pixels on the outermost rows, one on the next.
  const std::uint32_t magenta = kOpaque | 0xff00ff;
  for (int row : {0, h - 1}) {
    p.at(0, row) = p.at(1, row) = p.at(w - 2, row) = p.at(w - 1, row) = magenta;
  }
  for (int row : {1, h - 2}) p.at(0, row) = p.at(w - 1, row) = magenta;
  return p;
}

// Panel frame: a light blue border around one white pixel.
Picture Panel() {
  Picture p(3, 3, kOpaque | 0xa3bad2);
  p.at(1, 1) = kOpaque | 0xffffff;
  return p;
}

// Fills a picture from a coverage function sampled 4 × 4 times per pixel.
void Paint(Picture& p, int left, int top, int width, int height,
           const std::function<std::uint32_t(double, double)>& colour_at) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double a = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          std::uint32_t c = colour_at(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
          double ca = (c >> 24) / 255.0;
          a += ca;
          r += ca * ((c >> 16) & 0xff);
          g += ca * ((c >> 8) & 0xff);
          b += ca * (c & 0xff);
        }
      }
      std::uint32_t out = 0;
      if (a > 0) {
        out = (static_cast<std::uint32_t>(std::lround(a / 16 * 255)) << 24) |
              (static_cast<std::uint32_t>(std::lround(r / a)) << 16) |
              (static_cast<std::uint32_t>(std::lround(g / a)) << 8) |
              static_cast<std::uint32_t>(std::lround(b / a));
      }
      p.at(left + x, top + y) = out;
    }
  }
}

bool InRoundedRect(double x, double y, double w, double h, double radius) {
  double cx = std::fmax(radius, std::fmin(x, w - radius));
  double cy = std::fmax(radius, std::fmin(y, h - radius));
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
  double dx = x1 - x0, dy = y1 - y0;
  double t = std::fmax(0, std::fmin(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)));
  double px = x0 + t * dx - x, py = y0 + t * dy - y;
  return std::sqrt(px * px + py * py);
}

// Three 28 × 20 button pictures side by side: normal, hover, pressed.
Picture ButtonStrip(const std::function<bool(double, double)>& glyph) {
  const std::uint32_t shades[3] = {kOpaque | 0x2a7be4, kOpaque | 0x4d97f2, kOpaque | 0x0b4fa8};
  Picture p(84, 20);
  for (int i = 0; i < 3; ++i) {
    Paint(p, i * 28, 0, 28, 20, [&](double x, double y) -> std::uint32_t {
      if (!InRoundedRect(x, y, 28, 20, 3)) return 0;
      return glyph(x, y) ? kOpaque | 0xffffff : shades[i];
    });
  }
  return p;
}

Picture CloseStrip() {
  return ButtonStrip([](double x, double y) {
    return SegmentDistance(x, y, 10, 6, 18, 14) <= 1.1 ||
           SegmentDistance(x, y, 18, 6, 10, 14) <= 1.1;
  });
}

Picture MinimizeStrip() {
  return ButtonStrip([](double x, double y) { return x >= 9 && x <= 19 && y >= 12 && y <= 14; });
}

// The program's icon: a white padlock on a blue rounded square.
Picture Icon(int size) {
  Picture p(size, size);
  const double s = size;
  Paint(p, 0, 0, size, size, [&](double x, double y) -> std::uint32_t {
    if (!InRoundedRect(x, y, s, s, s * 0.18)) return 0;
    double u = x / s, v = y / s;
    bool body = u >= 0.27 && u <= 0.73 && v >= 0.46 && v <= 0.84;
    double ring = std::hypot(u - 0.5, v - 0.46);
    bool shackle = v <= 0.46 && ring >= 0.11 && ring <= 0.18;
    bool keyhole = std::hypot(u - 0.5, v - 0.6) <= 0.05 ||
                   (std::fabs(u - 0.5) <= 0.02 && v >= 0.6 && v <= 0.74);
    if ((body && !keyhole) || shackle) return kOpaque | 0xffffff;
    return Mix(kOpaque | 0x2f86ee, kOpaque | 0x0c469a, v);
  });
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_images OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<Picture> icon_sizes;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon_sizes.push_back(Icon(size));
  // The desktop's icon theme folders (hicolor) get one PNG a size.
  bool installed_icons = true;
  for (int size : {16, 32, 48, 64, 128, 256})
    installed_icons = installed_icons &&
                      images::WritePng(dir + "/icon-" + std::to_string(size) + ".png", Icon(size));
  bool ok = images::WriteBmp24(dir + "/frame.bmp", Frame()) &&
            images::WriteBmp8(dir + "/panel.bmp", Panel()) &&
            images::WritePng(dir + "/close_strip.png", CloseStrip()) &&
            images::WritePng(dir + "/minimize_strip.png", MinimizeStrip()) &&
            images::WriteIco(dir + "/app.ico", icon_sizes) && installed_icons;
  if (!ok) {
    std::fprintf(stderr, "make_images: cannot write the images into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
