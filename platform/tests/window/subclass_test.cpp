// SetWindowSubclass chains: order, DefSubclassProc, removal during a call.
#include "window_test_support.h"

namespace window_tests {
namespace {

// Sends WM_USER through chains of subclass procedures and checks both the order of the calls and
// the combined answer. The procedures are plain functions without access to the fixture, so they
// write to this pointer, which SetUp aims at the current test's entries. Each one that passes the
// message on may add its own amount to the result, and the window at the end answers 1, so the sum
// shows who took part.
std::vector<std::string>* journal = nullptr;

LRESULT CALLBACK Outer(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
  if (m == WM_USER) journal->push_back("outer " + std::to_string(ref));
  // The entry is written on the way in and the amount is added on the way back. Results of other
  // messages pass through unchanged.
  return DefSubclassProc(h, m, w, l) + (m == WM_USER ? 1000 : 0);
}

LRESULT CALLBACK Inner(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
  if (m == WM_USER) journal->push_back("inner " + std::to_string(ref));
  return DefSubclassProc(h, m, w, l) + (m == WM_USER ? 100 : 0);
}

LRESULT CALLBACK SelfRemoving(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR) {
  if (m == WM_USER) {
    journal->push_back("self-removing");
    // It removes itself while its call is still running, and DefSubclassProc below must
    // nevertheless find the next procedure. The id is needed because a subclass is identified by
    // procedure and id together.
    RemoveWindowSubclass(h, SelfRemoving, id);
  }
  return DefSubclassProc(h, m, w, l);
}

LRESULT CALLBACK Swallow(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  if (m == WM_USER) {
    journal->push_back("swallow");
    // Returning without DefSubclassProc ends the chain here, so neither older subclasses nor the
    // window see the message.
    return 7;
  }
  return DefSubclassProc(h, m, w, l);
}

class Subclassing : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Each test has its own fixture object, so the pointer is set anew before any WM_USER is sent.
    journal = &entries;
    window = MakeTopLevel(0, 0, 10, 10);
    recorder().hook = [this](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_USER) return false;
      entries.emplace_back("window");
      *r = 1;
      return true;
    };
  }
  std::vector<std::string> entries;
  HWND window = nullptr;
};

TEST_F(Subclassing, NewestSubclassRunsFirstAndDefSubclassProcReachesTheWindow) {
  ASSERT_TRUE(SetWindowSubclass(window, Inner, 1, 10));
  ASSERT_TRUE(SetWindowSubclass(window, Outer, 2, 20));
  // The window's 1 plus 100 from Inner and 1000 from Outer.
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 1101);
  EXPECT_EQ(entries, (std::vector<std::string>{"outer 20", "inner 10", "window"}));
}

TEST_F(Subclassing, SettingTheSameProcAndIdAgainOnlyUpdatesItsData) {
  SetWindowSubclass(window, Inner, 1, 10);
  SetWindowSubclass(window, Inner, 1, 11);
  DWORD_PTR data = 0;
  EXPECT_TRUE(GetWindowSubclass(window, Inner, 1, &data));
  EXPECT_EQ(data, 11u);
  EXPECT_FALSE(GetWindowSubclass(window, Inner, 2, &data));
  SendMessageW(window, WM_USER, 0, 0);
  // A single inner entry shows that the second call replaced the data and did not add another
  // link.
  EXPECT_EQ(entries, (std::vector<std::string>{"inner 11", "window"}));
}

TEST_F(Subclassing, ASubclassCanAnswerWithoutPassingTheMessageOn) {
  SetWindowSubclass(window, Inner, 1, 1);
  SetWindowSubclass(window, Swallow, 1, 0);
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 7);
  EXPECT_EQ(entries, (std::vector<std::string>{"swallow"}));
}

TEST_F(Subclassing, RemovingItselfDuringACallKeepsTheRestOfTheChain) {
  SetWindowSubclass(window, Inner, 1, 1);
  SetWindowSubclass(window, SelfRemoving, 1, 0);
  SetWindowSubclass(window, Outer, 1, 2);
  // SelfRemoving adds nothing, so the sum is the same as without it. The second send below shows
  // that it is gone.
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 1101);
  EXPECT_EQ(entries, (std::vector<std::string>{"outer 2", "self-removing", "inner 1", "window"}));
  entries.clear();
  SendMessageW(window, WM_USER, 0, 0);
  EXPECT_EQ(entries, (std::vector<std::string>{"outer 2", "inner 1", "window"}));
}

TEST_F(Subclassing, RemovingTheLastSubclassRestoresTheWindowProcedure) {
  const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
  SetWindowSubclass(window, Inner, 1, 1);
  // The first subclass puts another window procedure in place. Removing the last one must bring
  // back the value saved above.
  EXPECT_NE(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
  EXPECT_TRUE(RemoveWindowSubclass(window, Inner, 1));
  EXPECT_FALSE(RemoveWindowSubclass(window, Inner, 1));
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
  SendMessageW(window, WM_USER, 0, 0);
  EXPECT_EQ(entries, (std::vector<std::string>{"window"}));
}

TEST_F(Subclassing, SubclassesSeeMessagesOfDestructionAndDieWithTheWindow) {
  // A static member function of a local class cannot use the test's automatic variables, so it
  // reaches the vector through this static pointer.
  static std::vector<UINT>* seen;
  std::vector<UINT> messages;
  seen = &messages;
  struct Watch {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
      if (m == WM_DESTROY || m == WM_NCDESTROY) seen->push_back(m);
      return DefSubclassProc(h, m, w, l);
    }
  };
  SetWindowSubclass(window, Watch::Proc, 1, 0);
  DestroyWindow(window);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  // The data pointer may be null when only the existence of the subclass matters.
  EXPECT_FALSE(GetWindowSubclass(window, Watch::Proc, 1, nullptr));
}

}  // namespace
}  // namespace window_tests
