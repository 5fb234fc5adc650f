// The IStream over a global memory block.
#include <algorithm>
#include <cstring>

#include <win32/kernel.h>
#include <win32/objidl.h>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_ISequentialStream = {
    0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
const IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace platform::gdi {
namespace {

// Between calls the stream keeps a handle and a byte position but no address or size: Read and
// Write ask GlobalSize each time and lock the block just around their memcpy, since a movable
// block may change address once unlocked.
class GlobalMemoryStream final : public IStream {
 public:
  GlobalMemoryStream(HGLOBAL memory, bool delete_on_release)
      : memory_(memory), delete_on_release_(delete_on_release) {}

  // The three accepted interfaces form one inheritance chain, so the same pointer serves them all.
  // Success adds a reference that the caller must release; a refused IID leaves null in *object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) {
      if (delete_on_release_) GlobalFree(memory_);
      delete this;
    }
    return left;
  }

  // Reaching the end gives a short read, not an error: with 10 bytes and position 8, a request for
  // 4 copies 2, moves to 10 and returns S_FALSE.
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    SIZE_T total = GlobalSize(memory_);
    // Seek can leave the position beyond the block, so it is compared first; otherwise total -
    // position_ would wrap to a huge unsigned count.
    ULONG count =
        position_ >= total ? 0 : static_cast<ULONG>(std::min<ULONGLONG>(size, total - position_));
    if (count) {
      auto* bytes = static_cast<unsigned char*>(GlobalLock(memory_));
      if (!bytes) return E_FAIL;
      std::memcpy(buffer, bytes + position_, count);
      GlobalUnlock(memory_);
      position_ += count;
    }
    if (read) *read = count;
    return count == size ? S_OK : S_FALSE;
  }

  // All or nothing: in a 10-byte block at position 8, 2 bytes fit exactly, while 4 would reach 12
  // and return STG_E_MEDIUMFULL with nothing copied and the position still 8.
  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG size, ULONG* written) override {
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    if (written) *written = 0;
    SIZE_T total = GlobalSize(memory_);
    if (position_ + size > total) return STG_E_MEDIUMFULL;  // fixed-size block
    if (size) {
      auto* bytes = static_cast<unsigned char*>(GlobalLock(memory_));
      if (!bytes) return E_FAIL;
      std::memcpy(bytes + position_, buffer, size);
      GlobalUnlock(memory_);
      position_ += size;
    }
    if (written) *written = size;
    return S_OK;
  }

  // Positions past the end are accepted, and Read then yields 0 bytes. A negative target is
  // refused with the position unchanged. In a 10-byte block, STREAM_SEEK_END with -4 lands on 6.
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* position) override {
    long long base = 0;
    switch (origin) {
      case STREAM_SEEK_SET:
        base = 0;
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<long long>(position_);
        break;
      case STREAM_SEEK_END:
        base = static_cast<long long>(GlobalSize(memory_));
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    long long target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<ULONGLONG>(target);
    if (position) position->QuadPart = position_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    return size.QuadPart == GlobalSize(memory_) ? S_OK : STG_E_MEDIUMFULL;
  }
  // Copies through Read, so this stream's own position advances too. With enough data, a request
  // for 10000 goes in pieces of 4096, 4096 and 1808; a size beyond the remaining data stops at the
  // end.
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    if (!target) return STG_E_INVALIDPOINTER;
    ULONGLONG done_read = 0, done_written = 0;
    unsigned char chunk[4096];
    while (done_read < size.QuadPart) {
      ULONG want = static_cast<ULONG>(std::min<ULONGLONG>(sizeof chunk, size.QuadPart - done_read));
      // Reset on each pass, so a Read that fails before storing a count ends the loop just as the
      // end of data does.
      ULONG got = 0;
      Read(chunk, want, &got);
      if (got == 0) break;
      done_read += got;
      ULONG put = 0;
      HRESULT hr = target->Write(chunk, got, &put);
      done_written += put;
      if (FAILED(hr)) break;
    }
    if (read) read->QuadPart = done_read;
    if (written) written->QuadPart = done_written;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = GlobalSize(memory_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
    if (!clone) return STG_E_INVALIDPOINTER;
    *clone = nullptr;
    return E_NOTIMPL;
  }

  HGLOBAL memory() const { return memory_; }

 private:
  // Private, so code outside the class cannot delete the object and has to go through Release.
  ~GlobalMemoryStream() = default;
  HGLOBAL memory_;
  bool delete_on_release_;
  // Starts at one for the creator: CreateStreamOnHGlobal hands the pointer out without AddRef.
  ULONG references_ = 1;
  ULONGLONG position_ = 0;
};

}  // namespace
}  // namespace platform::gdi

HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL memory, BOOL delete_on_release, LPSTREAM* stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (!memory) {
    // A fresh block; this stream writes only within its size, so it starts empty.
    memory = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!memory) return E_OUTOFMEMORY;
    // Overrides the caller's flag: the caller passed no handle, so the stream has to free the
    // block made here.
    delete_on_release = TRUE;
  } else if (GlobalSize(memory) == 0) {
    void* bytes = GlobalLock(memory);  // a stale handle has no size and no address
    if (!bytes) return E_INVALIDARG;
    GlobalUnlock(memory);
  }
  *stream = new platform::gdi::GlobalMemoryStream(memory, delete_on_release != FALSE);
  return S_OK;
}
