#include "test_canvas.h"

#include <cstdio>

TestCanvas::TestCanvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<std::uint32_t*>(bits);
  previous_ = SelectObject(dc_, bitmap_);
  Fill(fill);
}

TestCanvas::~TestCanvas() {
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

std::uint32_t TestCanvas::Rgb(int x, int y) const {
  if (bits_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0xDEADBEEF;
  return bits_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF;
}

void TestCanvas::Fill(COLORREF colour) {
  for (int i = 0; bits_ != nullptr && i < width_ * height_; ++i) {
    bits_[i] = 0xFF000000u | RgbOf(colour);
  }
}

std::string HexRgb(std::uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof(text), "#%06X", rgb & 0xFFFFFF);
  return text;
}
