/*
 * Loads GDI+ images from "png" resources or from files and caches them in two maps, by id and by
 * path. The pool owns the images and removes none, so callers borrow the pointers and must not
 * delete them. The first use of Pool() runs the constructor, which starts GDI+ before an image is
 * created.
 */
#include <skinui/bk_png_pool.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include <win32/gdiplus.h>
#include <win32/objidl.h>
#include <platform/no_destructor.h>

namespace {

class PngPool {
 public:
  PngPool() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }

  Gdiplus::Image* Get(UINT id) {
    auto found = by_id_.find(id);
    if (found != by_id_.end()) return found->second.get();
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(id), u"png");
    if (info == nullptr) return nullptr;
    HGLOBAL resource = LoadResource(nullptr, info);
    const void* bytes = resource != nullptr ? LockResource(resource) : nullptr;
    const DWORD size = SizeofResource(nullptr, info);
    if (bytes == nullptr) return nullptr;

    // The image reads its bytes from a stream over a fixed copy of the resource.
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, bytes, size);
    IStream* stream = nullptr;
    std::unique_ptr<Gdiplus::Image> image;
    // TRUE hands the memory to the stream, which frees it with its last reference. If no stream
    // was made, the copy is still ours and the else branch frees it.
    if (CreateStreamOnHGlobal(copy, TRUE, &stream) == S_OK && stream != nullptr) {
      image.reset(Gdiplus::Image::FromStream(stream));
      // GDI+ holds its own reference for as long as the image needs the bytes, so dropping ours
      // does not take them away.
      stream->Release();
    } else {
      GlobalFree(copy);
    }
    FreeResource(resource);
    if (!image) return nullptr;
    return by_id_.emplace(id, std::move(image)).first->second.get();
  }

  Gdiplus::Image* GetFromFile(const std::u16string& path) {
    auto found = by_path_.find(path);
    if (found != by_path_.end()) return found->second.get();
    // TRUE asks GDI+ to apply the colour management information embedded in the file.
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path.c_str(), TRUE));
    if (!image) return nullptr;
    return by_path_.emplace(path, std::move(image)).first->second.get();
  }

 private:
  ULONG_PTR token_ = 0;
  std::unordered_map<UINT, std::unique_ptr<Gdiplus::Image>> by_id_;
  std::unordered_map<std::u16string, std::unique_ptr<Gdiplus::Image>> by_path_;
};

PngPool& Pool() {
  static platform::NoDestructor<PngPool> pool;
  return *pool;
}

}  // namespace

Gdiplus::Image* BkPngPool::Get(UINT id) {
  return Pool().Get(id);
}

Gdiplus::Image* BkPngPool::GetFromFile(LPCWSTR path) {
  return Pool().GetFromFile(path == nullptr ? std::u16string() : std::u16string(path));
}
