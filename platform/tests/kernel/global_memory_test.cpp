// GlobalAlloc and its kin: fixed and moveable blocks, lock counts, sizes, stale handles.
#include <gtest/gtest.h>

#include <cstring>

#include <win32/windows.h>

namespace {

// Takes global blocks through allocation, locking, resizing and freeing. A fixed block's handle is
// its own address, while a moveable block's handle differs from the address GlobalLock returns and
// carries a lock count. That difference decides when a resize may move the data and whether the
// handle survives it. Error codes are read before another memory call can replace them.
TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
  HGLOBAL block = GlobalAlloc(GPTR, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalLock(block), block);
  EXPECT_EQ(GlobalSize(block), 16u);
  auto* bytes = static_cast<unsigned char*>(block);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;  // GMEM_ZEROINIT
  // A fixed block has no lock count to lower, so FALSE is normal here and NO_ERROR tells it from a
  // failure.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, MoveableBlockCountsItsLocks) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
  ASSERT_NE(block, nullptr);
  void* first = GlobalLock(block);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, block);
  std::memcpy(first, "hello", 5);
  EXPECT_EQ(GlobalLock(block), first);
  EXPECT_TRUE(GlobalUnlock(block));   // still locked once
  EXPECT_FALSE(GlobalUnlock(block));  // unlocked now
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(block));  // was not locked
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  // The lock count is back at zero, so growth may move the data. The first 5 bytes must survive;
  // zeroing applies to the added ones.
  HGLOBAL grown = GlobalReAlloc(block, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_EQ(grown, block);  // a moveable block keeps its handle
  EXPECT_EQ(GlobalSize(block), 4096u);
  auto* bytes = static_cast<char*>(GlobalLock(block));
  EXPECT_EQ(std::string(bytes, 5), "hello");
  EXPECT_EQ(bytes[4095], 0);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, FreedAndForeignHandlesAreRefused) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_EQ(GlobalFree(block), nullptr);
  int not_a_block = 0;
  for (HGLOBAL bad : {block, static_cast<HGLOBAL>(&not_a_block)}) {
    SetLastError(0);
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalFree(bad), bad);  // failure returns the handle
    EXPECT_EQ(GlobalReAlloc(bad, 16, GMEM_MOVEABLE), nullptr);
  }
  // A new block never takes over a freed moveable handle.
  HGLOBAL next = GlobalAlloc(GMEM_MOVEABLE, 8);
  EXPECT_NE(next, block);
  GlobalFree(next);
}

TEST(GlobalMemory, LockedOrFixedBlocksGrowOnlyWhenAllowedToMove) {
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
  std::memcpy(fixed, "abcd", 4);
  // The refusal must leave the old block intact, since it is resized again below.
  EXPECT_EQ(GlobalReAlloc(fixed, 1 << 16, 0), nullptr);  // would have to move
  EXPECT_EQ(GlobalSize(fixed), 4u);
  // The handle is the address, so only the returned value may be used from here on.
  HGLOBAL moved = GlobalReAlloc(fixed, 1 << 16, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(moved), 4), "abcd");
  EXPECT_EQ(GlobalSize(moved), static_cast<SIZE_T>(1 << 16));
  GlobalFree(moved);

  HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 4);
  GlobalLock(moveable);
  // The lock pins the address, so without GMEM_MOVEABLE growth is refused.
  EXPECT_EQ(GlobalReAlloc(moveable, 1 << 16, 0), nullptr);
  EXPECT_EQ(GlobalReAlloc(moveable, 2, 0), moveable);  // shrinking stays in place
  EXPECT_EQ(GlobalSize(moveable), 2u);
  GlobalUnlock(moveable);
  GlobalFree(moveable);
}

}  // namespace
