// The message area's Caps Lock notice against the messages the check puts up meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caps_lock_notice.h"

namespace {

// One event and its expected result; message stays empty for the two Caps Lock kinds.
struct Step {
  enum Kind { kMessage, kCapsOn, kCapsOff } kind;
  std::u16string message;  // for kMessage
  std::u16string shown;    // what the area shows after the step
};

TEST(CapsLockNotice, CoversTheAboutMessageAndGivesWayToAnswers) {
  const std::u16string notice = u"caps", about = u"about", verdict = u"leaked",
                       running = u"checking";
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // In the second case the about message arrives under the notice and replaces the verdict kept
  // there, so switching off shows about, not leaked. In the third, the checking message takes the
  // notice away; off then changes nothing, and a new on brings the notice back.
  const Case cases[] = {
      {"on and off bring the last message back",
       {{Step::kMessage, about, about}, {Step::kCapsOn, {}, notice}, {Step::kCapsOff, {}, about}}},
      {"typing puts the about message under the notice",
       {{Step::kMessage, verdict, verdict},
        {Step::kCapsOn, {}, notice},
        {Step::kMessage, about, notice},
        {Step::kCapsOff, {}, about}}},
      {"a query's messages replace the notice",
       {{Step::kCapsOn, {}, notice},
        {Step::kMessage, running, running},
        {Step::kMessage, verdict, verdict},
        {Step::kCapsOff, {}, verdict},
        {Step::kCapsOn, {}, notice}}},
      {"off without the notice shown keeps the message",
       {{Step::kMessage, verdict, verdict}, {Step::kCapsOff, {}, verdict}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case, so no state carries over between cases.
    CapsLockNotice caps(notice, about);
    for (const Step& step : c.steps) {
      const std::u16string& shown = step.kind == Step::kMessage
                                        ? caps.OnMessage(step.message)
                                        : caps.OnCapsLock(step.kind == Step::kCapsOn);
      EXPECT_EQ(shown, step.shown);
    }
  }
}

// The empty text would blank the area if it were treated as a notice; the verdict has to stay
// visible instead.
TEST(CapsLockNotice, AnEmptyNoticeTextShowsNothingNew) {
  CapsLockNotice caps(u"", u"about");
  caps.OnMessage(u"leaked");
  EXPECT_EQ(caps.OnCapsLock(true), u"leaked");
  EXPECT_FALSE(caps.Shown());
}

}  // namespace
