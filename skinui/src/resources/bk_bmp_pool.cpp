#include <skinui/bk_bmp_pool.h>

#include <unordered_map>

HBITMAP BkBmpPool::GetBitmap(UINT id) {
  static auto* bitmaps = new std::unordered_map<UINT, HBITMAP>();
  auto found = bitmaps->find(id);
  if (found != bitmaps->end()) return found->second;
  HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
  if (bitmap != nullptr) bitmaps->emplace(id, bitmap);
  return bitmap;
}
