// The element registry: handles, parent walks and groups.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include <skinui/bk_image_wnd.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_text_elements.h>
#include <skinui/bk_window_registry.h>

#include "element_fixture.h"
#include "host_window.h"

namespace {

TEST(BkWindowRegistry, HandlesCountUpAndAreNeverReused) {
  auto first = std::make_unique<CBkStatic>();
  auto second = std::make_unique<CBkStatic>();
  const UINT first_handle = first->GetHandle();
  EXPECT_NE(first_handle, 0u);
  // Holds only while no other element is created between the two; the handles run n, n + 1 and,
  // for the third element below, n + 2, although n is free again by then.
  EXPECT_EQ(second->GetHandle(), first_handle + 1);
  EXPECT_EQ(BkWindowRegistry::GetWindow(first_handle), first.get());
  first.reset();
  EXPECT_EQ(BkWindowRegistry::GetWindow(first_handle), nullptr);
  CBkStatic third;
  EXPECT_EQ(third.GetHandle(), first_handle + 2);
  // Zero stands for no element in both directions: it finds nothing, and registering null returns
  // it.
  EXPECT_EQ(BkWindowRegistry::GetWindow(0), nullptr);
  EXPECT_EQ(BkWindowRegistry::Register(nullptr), 0u);
}

TEST(BkWindowRegistry, HandlesStayUniqueWhenElementsAreMadeOnSeveralThreads) {
  constexpr int kThreads = 4, kEach = 2000;
  std::vector<std::vector<UINT>> handles(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // Each thread appends to its own inner vector, and the outer one has its full size before the
    // threads start, so the recording needs no lock.
    threads.emplace_back([&handles, t] {
      for (int i = 0; i < kEach; ++i) {
        CBkStatic element;
        // All threads use the same group name, so the group is changed concurrently along with the
        // handle table.
        BkWindowRegistry::AddToGroup(&element, "shared");
        // A handle is recorded only if it leads back to this very element, so a failed lookup also
        // makes the final count too small.
        if (BkWindowRegistry::GetWindow(element.GetHandle()) == &element) {
          handles[t].push_back(element.GetHandle());
        }
        // Must come before the element dies at the end of the pass, or the group would keep an
        // entry for a dead element.
        BkWindowRegistry::RemoveFromGroup(&element, "shared");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<UINT> unique;
  for (const auto& list : handles) unique.insert(list.begin(), list.end());
  // The set drops duplicates, so 4 threads with 2000 elements each must leave exactly 8000
  // handles.
  EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(BkWindowRegistry, AncestorWalksStopAtADestroyedParent) {
  auto parent = std::make_unique<CBkStatic>();
  CBkStatic child;
  // The child holds its parent by handle, not by pointer. Once the parent is gone the lookup finds
  // nothing, the walk ends there, and only the child's own state counts.
  child.SetParentHandle(parent->GetHandle());
  parent->ChangeState(ELEM_DISABLED | ELEM_HIDDEN, 0);
  EXPECT_TRUE(child.IsDisabled());
  EXPECT_FALSE(child.IsVisible());
  parent.reset();
  EXPECT_FALSE(child.IsDisabled());
  EXPECT_TRUE(child.IsVisible());
}

TEST(BkWindowRegistry, ChangeStateAddsThenRemoves) {
  CBkStatic element;
  // The return value is the state before the change, here 0.
  EXPECT_EQ(element.ChangeState(ELEM_HOVER | ELEM_PUSHED, 0), 0u);
  // The same bit is added and removed in one call. Removal comes last, so the bit ends up clear;
  // the opposite order would leave the element checked.
  EXPECT_EQ(element.ChangeState(ELEM_CHECKED, ELEM_CHECKED),
            static_cast<DWORD>(ELEM_HOVER | ELEM_PUSHED));
  EXPECT_EQ(element.GetState(), static_cast<DWORD>(ELEM_HOVER | ELEM_PUSHED));
}

TEST(BkWindowRegistry, CheckInGroupUnchecksAndRepaintsTheOthers) {
  HostWindow host;
  CBkStatic a, b, c, outsider;
  // The elements need a host, because that is where their repaint requests are counted.
  for (CBkStatic* element : {&a, &b, &c, &outsider}) element->SetHostWindow(host.hwnd());
  BkWindowRegistry::AddToGroup(&a, "g");
  BkWindowRegistry::AddToGroup(&b, "g");
  BkWindowRegistry::AddToGroup(&c, "g");
  b.ChangeState(ELEM_CHECKED, 0);
  outsider.ChangeState(ELEM_CHECKED, 0);
  BkWindowRegistry::CheckInGroup(&a, "g");
  EXPECT_TRUE(a.GetState() & ELEM_CHECKED);
  EXPECT_FALSE(b.GetState() & ELEM_CHECKED);
  EXPECT_FALSE(c.GetState() & ELEM_CHECKED);
  EXPECT_TRUE(outsider.GetState() & ELEM_CHECKED);
  // Only b loses its check. The others get no request: c was unchecked already, and the newly
  // checked a is not repainted by this call.
  ASSERT_EQ(host.redraws().size(), 1u);
  EXPECT_EQ(host.redraws()[0].handle, b.GetHandle());

  BkWindowRegistry::RemoveFromGroup(&b, "g");
  // Checked again after leaving the group, so b must now keep its check when c is chosen, while a
  // loses its own.
  b.ChangeState(ELEM_CHECKED, 0);
  BkWindowRegistry::CheckInGroup(&c, "g");
  EXPECT_TRUE(b.GetState() & ELEM_CHECKED);
  EXPECT_FALSE(a.GetState() & ELEM_CHECKED);
  // The elements are locals, so the remaining members have to leave before they go out of scope; b
  // left earlier and outsider never joined.
  BkWindowRegistry::RemoveFromGroup(&a, "g");
  BkWindowRegistry::RemoveFromGroup(&c, "g");
}

TEST(BkWindowRegistry, ImageButtonsJoinTheirGroupAndLeaveItWhenDestroyed) {
  ASSERT_TRUE(BkSkinPool::LoadXmlText("<skins/>"));
  auto first = LoadElement("<imgbtn group=\"tabs\"/>");
  auto second = LoadElement("<imgbtn group=\"tabs\"/>");
  auto ungrouped = LoadElement("<imgbtn/>");
  // Releasing the button is enough to check a grouped image button. One without a group stays
  // unchecked, as shown below.
  first->SendElementMessage(WM_LBUTTONUP);
  EXPECT_TRUE(first->GetState() & ELEM_CHECKED);
  second->SendElementMessage(WM_LBUTTONUP);
  EXPECT_TRUE(second->GetState() & ELEM_CHECKED);
  EXPECT_FALSE(first->GetState() & ELEM_CHECKED);
  ungrouped->SendElementMessage(WM_LBUTTONUP);
  EXPECT_FALSE(ungrouped->GetState() & ELEM_CHECKED);
  first.reset();  // must leave the group: checking again touches only live members
  second->ChangeState(0, ELEM_CHECKED);
  auto third = LoadElement("<imgbtn group=\"tabs\"/>");
  third->SendElementMessage(WM_LBUTTONUP);
  EXPECT_TRUE(third->GetState() & ELEM_CHECKED);
}

TEST(BkWindowRegistry, AnImageButtonMovedToAnotherGroupLeavesTheOldOne) {
  ASSERT_TRUE(BkSkinPool::LoadXmlText("<skins/>"));
  auto moved = LoadElement("<imgbtn group=\"old\"/>");
  // A button belongs to one group at a time, so the new name must also end its membership in
  // "old".
  moved->ApplyAttribute("group", "new", FALSE);
  auto newcomer = LoadElement("<imgbtn group=\"new\"/>");
  moved->SendElementMessage(WM_LBUTTONUP);
  newcomer->SendElementMessage(WM_LBUTTONUP);
  // Losing the check to newcomer proves that moved did join "new".
  EXPECT_FALSE(moved->GetState() & ELEM_CHECKED);
  // Once destroyed, the moved button must be in no group: clicking either group's
  // remaining members touches only live elements.
  moved.reset();
  auto stayer = LoadElement("<imgbtn group=\"old\"/>");
  stayer->SendElementMessage(WM_LBUTTONUP);
  // The states are set by hand to the reverse of what the click should give, so both final checks
  // depend on the click having worked through the group.
  newcomer->ChangeState(0, ELEM_CHECKED);
  auto another = LoadElement("<imgbtn group=\"new\"/>");
  another->ChangeState(ELEM_CHECKED, 0);
  newcomer->SendElementMessage(WM_LBUTTONUP);
  EXPECT_TRUE(stayer->GetState() & ELEM_CHECKED);
  EXPECT_TRUE(newcomer->GetState() & ELEM_CHECKED);
  EXPECT_FALSE(another->GetState() & ELEM_CHECKED);
}

}  // namespace
