/*
 * Tracks one tool at a time and returns what the window must do. PointerAt starts a wait, and Tick
 * ends it by showing the tip or later hides it. Both use due_, so waiting_ and shown_ are not set
 * together.
 */
#include "controls/tooltip_timing.h"

namespace platform::controls {
namespace {

bool Reached(std::uint32_t now, std::uint32_t due) {
  // The signed difference survives the tick count's wrap to 0: now 5 and due 0xFFFFFFFB give 10,
  // so it is reached.
  return static_cast<std::int32_t>(now - due) >= 0;
}

}  // namespace

TooltipTiming::Action TooltipTiming::Hide() {
  waiting_ = false;
  if (!shown_) return Action::kNone;
  shown_ = false;
  return Action::kHide;
}

TooltipTiming::Action TooltipTiming::PointerAt(Tool tool, std::uint32_t now) {
  if (tool == tool_) {
    if (tool == 0 || shown_ || suppressed_) return Action::kNone;
    // After Cancel the tool is still current, so the next move restarts the full initial wait; a
    // running wait is not prolonged.
    if (!waiting_) {
      waiting_ = true;
      due_ = now + delays_.initial;
    }
    return Action::kNone;
  }
  // Another tool, or none: whatever showed goes; a tip shown a moment ago makes the next
  // one come quicker.
  const bool was_shown = shown_;
  if (shown_) hidden_at_ = now;
  // With reshow 100, a tip hidden at 1000 still counts at 1080, making the next wait 100, but not
  // at 1100.
  recently_shown_ = was_shown || (recently_shown_ && !Reached(now, hidden_at_ + delays_.reshow));
  const Action hid = Hide();
  tool_ = tool;
  suppressed_ = false;
  if (tool != 0) {
    waiting_ = true;
    due_ = now + (recently_shown_ ? delays_.reshow : delays_.initial);
  }
  return hid;
}

TooltipTiming::Action TooltipTiming::Pressed(std::uint32_t) {
  if (tool_ != 0) suppressed_ = true;
  recently_shown_ = false;
  return Hide();
}

TooltipTiming::Action TooltipTiming::Left(std::uint32_t now) {
  return PointerAt(0, now);
}

TooltipTiming::Action TooltipTiming::Tick(std::uint32_t now) {
  if (waiting_ && Reached(now, due_)) {
    waiting_ = false;
    if (tool_ == 0 || suppressed_) return Action::kNone;
    shown_ = true;
    due_ = now + delays_.autopop;
    return Action::kShow;
  }
  if (shown_ && Reached(now, due_)) {
    // Timed out: stays away until the pointer moves to another tool.
    suppressed_ = true;
    hidden_at_ = now;
    return Hide();
  }
  return Action::kNone;
}

TooltipTiming::Action TooltipTiming::Cancel() {
  recently_shown_ = false;
  return Hide();
}

int TooltipTiming::NextDeadline(std::uint32_t now) const {
  if (!waiting_ && !shown_) return -1;
  const auto left = static_cast<std::int32_t>(due_ - now);
  return left < 0 ? 0 : left;
}

}  // namespace platform::controls
