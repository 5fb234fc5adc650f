// Writes what the screen shows of a window as a PNG: window_png <title> <file.png>, or the
// whole screen with "-" as the title. Used to look at programs running under Xvfb.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "xvfb_server.h"

// Connects to the display, finds the window, grabs its pixels and writes them as 8-bit RGB, row by
// row. Exit code 2 means that no window has the title; the other failures that are checked give 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_png <title|-> <file.png>\n");
    return 1;
  }
  x11test::Peer peer;
  if (!peer.display()) {
    std::fprintf(stderr, "window_png: no display\n");
    return 1;
  }
  const std::string title = argv[1];
  const Window window = title == "-" ? peer.root() : peer.FindByTitle(title);
  if (!window) {
    std::fprintf(stderr, "window_png: no window titled \"%s\"\n", title.c_str());
    return 2;
  }
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = peer.Grab(window, &width, &height);
  if (pixels.empty()) return 1;
  // Opened only after a successful grab, so a missing window or an empty grab does not create or
  // truncate the target.
  FILE* file = std::fopen(argv[2], "wb");
  if (!file) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, libpng reports a failure by jumping back here, so this must come
  // before the writing calls.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return 1;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The cast makes the whole index size_t arithmetic instead of int.
      const std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      // Red, green and blue sit in the low 24 bits: 0x00123456 gives the bytes 0x12, 0x34, 0x56.
      // The casts drop all higher bits.
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return 0;
}
