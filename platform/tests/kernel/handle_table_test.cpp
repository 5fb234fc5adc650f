// The handle table behind every kind of handle: lookups (served from each thread's cache of
// recent ones) never find an object after it was removed, on any thread, nor an object of
// another table.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/handle_table.h"

namespace {

using platform::HandleTable;

struct Thing {
  int number = 0;
};

std::unique_ptr<Thing> MakeThing(int number) {
  auto thing = std::make_unique<Thing>();
  thing->number = number;
  return thing;
}

TEST(HandleTable, ARemovedHandleFindsNothingHoweverOftenItWasLookedUp) {
  HandleTable<Thing> table;
  const std::uintptr_t a = table.Add(MakeThing(1));
  const std::uintptr_t b = table.Add(MakeThing(2));
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(table.Find(a), nullptr);
    EXPECT_EQ(table.Find(a)->number, 1);
    EXPECT_EQ(table.Find(b)->number, 2);
  }
  EXPECT_EQ(table.Remove(a)->number, 1);
  EXPECT_EQ(table.Find(a), nullptr);
  EXPECT_EQ(table.Find(b)->number, 2);
  EXPECT_EQ(table.Remove(a), nullptr);
  // Values 64 slots apart share a cache slot; each still finds its own object.
  const std::uintptr_t c = table.Add(MakeThing(3));
  for (int i = 0; i < 70; ++i) table.Add(MakeThing(100 + i));
  const std::uintptr_t far = c + 4 * 64;
  ASSERT_NE(table.Find(far), nullptr);
  EXPECT_EQ(table.Find(far)->number, 163);  // the 64th added after c
  EXPECT_EQ(table.Find(c)->number, 3);
  EXPECT_EQ(table.Find(far)->number, 163);
}

TEST(HandleTable, ARemovalOnAnotherThreadVoidsThisThreadsLookups) {
  HandleTable<Thing> table;
  const std::uintptr_t value = table.Add(MakeThing(7));
  ASSERT_NE(table.Find(value), nullptr);
  std::thread([&] {
    EXPECT_EQ(table.Find(value)->number, 7);
    table.Remove(value);
  }).join();
  EXPECT_EQ(table.Find(value), nullptr);
}

TEST(HandleTable, TablesNeverShareLookups) {
  auto first = std::make_unique<HandleTable<Thing>>(0x10000, 4);
  const std::uintptr_t value = first->Add(MakeThing(1));
  ASSERT_NE(first->Find(value), nullptr);
  first.reset();
  // A new table, likely where the old one was, with the same first value.
  HandleTable<Thing> second(0x10000, 4);
  EXPECT_EQ(second.Find(value), nullptr);
  const std::uintptr_t same = second.Add(MakeThing(2));
  ASSERT_EQ(same, value);
  EXPECT_EQ(second.Find(same)->number, 2);
}

}  // namespace
