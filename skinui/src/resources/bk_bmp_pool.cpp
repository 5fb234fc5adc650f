/*
 * Loads bitmaps from the executable's resources and caches successes by id; the handles are
 * shared, so callers must not delete them, and failures are retried.
 */
#include <skinui/bk_bmp_pool.h>

#include <unordered_map>
#include <platform/no_destructor.h>

HBITMAP BkBmpPool::GetBitmap(UINT id) {
  static platform::NoDestructor<std::unordered_map<UINT, HBITMAP>> bitmaps;
  auto found = bitmaps->find(id);
  if (found != bitmaps->end()) return found->second;
  HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
  if (bitmap != nullptr) bitmaps->emplace(id, bitmap);
  return bitmap;
}
