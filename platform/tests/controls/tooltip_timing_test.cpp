// When a tooltip shows and hides: after the hover delay, quicker between tools while one is
// up, gone on a press until the tool is left, on leaving and after the autopop time.
#include <gtest/gtest.h>

#include "controls/tooltip_timing.h"

using platform::controls::TooltipTiming;
using Action = TooltipTiming::Action;

namespace {

TEST(TooltipTiming, ShowsOnlyAfterTheInitialDelayOverATool) {
  TooltipTiming t;
  EXPECT_EQ(t.PointerAt(1, 1000), Action::kNone);
  // The result is the time left from the given moment, not an absolute time: entered at 1000 with
  // a delay of 500, the tip is due at 1500. A restart on the move at 1400 would push that to 1900.
  EXPECT_EQ(t.NextDeadline(1000), 500);
  EXPECT_EQ(t.Tick(1499), Action::kNone);
  EXPECT_EQ(t.PointerAt(1, 1400), Action::kNone);  // moving within the tool keeps the wait
  EXPECT_EQ(t.Tick(1500), Action::kShow);
  EXPECT_TRUE(t.shown());
}

TEST(TooltipTiming, LeavingHidesAndNoToolNeverShows) {
  TooltipTiming t;
  t.PointerAt(1, 0);
  t.Tick(500);
  EXPECT_EQ(t.Left(600), Action::kHide);
  EXPECT_FALSE(t.shown());
  EXPECT_EQ(t.Tick(5000), Action::kNone);
  // Tool 0 stands for no tool, so nothing is pending and -1 says that no timer is needed.
  t.PointerAt(0, 6000);
  EXPECT_EQ(t.NextDeadline(6000), -1);
}

TEST(TooltipTiming, LeavingBeforeTheDelayShowsNothing) {
  TooltipTiming t;
  t.PointerAt(1, 0);
  EXPECT_EQ(t.Left(300), Action::kNone);
  EXPECT_EQ(t.Tick(600), Action::kNone);
}

TEST(TooltipTiming, APressHidesUntilThePointerLeavesTheTool) {
  TooltipTiming t;
  t.PointerAt(1, 0);
  t.Tick(500);
  EXPECT_EQ(t.Pressed(600), Action::kHide);
  // A move over the pressed tool must not start a new wait; only the report of tool 0 below ends
  // the suppression.
  t.PointerAt(1, 700);
  EXPECT_EQ(t.Tick(2000), Action::kNone);
  t.PointerAt(0, 2100);
  t.PointerAt(1, 3000);
  EXPECT_EQ(t.Tick(3500), Action::kShow);
}

TEST(TooltipTiming, MovingToAnotherToolWhileShownUsesTheReshowDelay) {
  TooltipTiming t;
  t.PointerAt(1, 0);
  t.Tick(500);
  EXPECT_EQ(t.PointerAt(2, 600), Action::kHide);
  // The old tip goes at once and the new tool waits 100 instead of 500, so it is due at 700.
  EXPECT_EQ(t.NextDeadline(600), 100);
  EXPECT_EQ(t.Tick(700), Action::kShow);
  EXPECT_EQ(t.tool(), 2u);
}

TEST(TooltipTiming, AutopopHidesAndTheTipStaysAwayOverTheSameTool) {
  TooltipTiming t;
  t.PointerAt(1, 0);
  t.Tick(500);
  EXPECT_EQ(t.Tick(5499), Action::kNone);
  // Autopop counts from the showing at 500, not from entry at 0: 500 + 5000 = 5500.
  EXPECT_EQ(t.Tick(5500), Action::kHide);
  t.PointerAt(1, 5600);
  EXPECT_EQ(t.Tick(9000), Action::kNone);
}

TEST(TooltipTiming, DelaysCanBeChanged) {
  TooltipTiming t;
  t.set_delays(TooltipTiming::Delays{20, 4, 200});
  t.PointerAt(1, 0);
  EXPECT_EQ(t.Tick(20), Action::kShow);
  EXPECT_EQ(t.Tick(220), Action::kHide);
}

TEST(TooltipTiming, TheClockMayWrap) {
  TooltipTiming t;
  // The due time wraps to 0xF4. At 0xFFFFFFF0 only 240 has passed, at 0x100 it is 512; comparing
  // absolute times would show the tip too early.
  t.PointerAt(1, 0xFFFFFF00u);
  EXPECT_EQ(t.Tick(0xFFFFFFF0u), Action::kNone);
  EXPECT_EQ(t.Tick(0x00000100u), Action::kShow);
}

}  // namespace
