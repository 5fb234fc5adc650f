// Global memory blocks. A GMEM_FIXED block's handle is its address, as on Windows; a
// GMEM_MOVEABLE block has a checked handle whose address GlobalLock gives. Both kinds are
// known to one table, so that every call checks what it is given.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <win32/kernel.h>

#include "core/handle_table.h"
#include <platform/no_destructor.h>

namespace {

struct Block {
  void* data = nullptr;
  SIZE_T size = 0;
  bool moveable = false;
  DWORD locks = 0;
};

struct GlobalBlocks {
  std::mutex mutex;
  // Fixed blocks by address, moveable ones by handle value: small values that no
  // allocation has, counted up and never reused.
  std::map<std::uintptr_t, Block> blocks;
  std::uintptr_t next_moveable = 0x30002;
};

GlobalBlocks& Blocks() {
  static platform::NoDestructor<GlobalBlocks> blocks;
  return *blocks;
}

Block* Find(GlobalBlocks& all, HGLOBAL handle) {
  auto it = all.blocks.find(platform::HandleValue(handle));
  return it == all.blocks.end() ? nullptr : &it->second;
}

void* Allocate(SIZE_T bytes, bool zero) {
  void* data = std::malloc(bytes ? bytes : 1);
  if (data && zero) std::memset(data, 0, bytes);
  return data;
}

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  void* data = Allocate(dwBytes, uFlags & GMEM_ZEROINIT);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  GlobalBlocks& all = Blocks();
  std::lock_guard<std::mutex> lock(all.mutex);
  bool moveable = uFlags & GMEM_MOVEABLE;
  auto value = reinterpret_cast<std::uintptr_t>(data);
  if (moveable) {
    value = all.next_moveable;
    all.next_moveable += 8;
  }
  all.blocks[value] = Block{data, dwBytes, moveable, 0};
  return platform::MakeHandle<HGLOBAL>(value);
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  GlobalBlocks& all = Blocks();
  std::lock_guard<std::mutex> lock(all.mutex);
  Block* block = Find(all, hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // A block whose address callers hold (fixed, or locked) moves only when they allow it.
  bool may_move = (block->moveable && block->locks == 0) || (uFlags & GMEM_MOVEABLE);
  if (dwBytes > block->size && !may_move) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (dwBytes > block->size) {
    void* grown = std::realloc(block->data, dwBytes);
    if (!grown) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (uFlags & GMEM_ZEROINIT)
      std::memset(static_cast<char*>(grown) + block->size, 0, dwBytes - block->size);
    block->data = grown;
  }
  block->size = dwBytes;
  if (block->moveable) return hMem;
  // A fixed block's handle is its address: re-key it.
  Block moved = *block;
  all.blocks.erase(platform::HandleValue(hMem));
  auto value = reinterpret_cast<std::uintptr_t>(moved.data);
  all.blocks[value] = moved;
  return platform::MakeHandle<HGLOBAL>(value);
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
  GlobalBlocks& all = Blocks();
  std::lock_guard<std::mutex> lock(all.mutex);
  Block* block = Find(all, hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (block->moveable) ++block->locks;
  return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
  GlobalBlocks& all = Blocks();
  std::lock_guard<std::mutex> lock(all.mutex);
  Block* block = Find(all, hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block->locks == 0) {
    SetLastError(block->moveable ? ERROR_NOT_LOCKED : NO_ERROR);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  GlobalBlocks& all = Blocks();
  std::lock_guard<std::mutex> lock(all.mutex);
  auto it = all.blocks.find(platform::HandleValue(hMem));
  if (it == all.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  std::free(it->second.data);
  all.blocks.erase(it);
  return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
  GlobalBlocks& all = Blocks();
  std::lock_guard<std::mutex> lock(all.mutex);
  Block* block = Find(all, hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->size;
}
