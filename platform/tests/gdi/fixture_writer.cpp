// Writes the picture fixtures that the drawing tests embed as resources.
#include <cstdio>
#include <string>

#include "fixture_images.h"

using namespace gdi_fixtures;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  // The first failed write skips the rest and gives exit status 1. The directory must already
  // exist, because opening a file does not create it. One bitmap is stored top-down and the others
  // bottom-up, so both row orders are represented.
  bool ok =
      WriteFile(dir + "/bmp8.bmp", MakeBmpFile(4, 3, 8, false, Bmp8Pixel)) &&
      WriteFile(dir + "/bmp24.bmp", MakeBmpFile(5, 2, 24, false, Bmp24Pixel)) &&
      WriteFile(dir + "/bmp32.bmp", MakeBmpFile(3, 3, 32, true, Bmp32Pixel)) &&
      WriteFile(dir + "/mixed.ico", MakeIco({{16, 16, 32, MakePng(16, 16, IconPngPixel)},
                                             {32, 32, 32, MakeIconDib(32, 32, IconBmpPixel)}})) &&
      WriteFile(dir + "/strip.png",
                MakePng(6, 2, [](int x, int) { return x < 3 ? 0x80FF0000u : 0xFF00FF00u; }));
  return ok ? 0 : 1;
}
