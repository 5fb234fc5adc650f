// When a tooltip shows and hides, as a function of what the pointer does over its tools and
// of the time; the tooltip window feeds it events and a clock and does what it answers.
#pragma once

#include <cstdint>

namespace platform::controls {

class TooltipTiming {
 public:
  struct Delays {
    std::uint32_t initial = 500;   // hovering still before the tip shows
    std::uint32_t reshow = 100;    // moving to another tool while a tip is up
    std::uint32_t autopop = 5000;  // how long a tip stays up
  };
  // Tools are named by a number the caller chooses; 0 is no tool.
  using Tool = std::uintptr_t;

  enum class Action { kNone, kShow, kHide };

  const Delays& delays() const { return delays_; }
  void set_delays(const Delays& delays) { delays_ = delays; }

  // The pointer is over `tool` (0: over none of them).
  Action PointerAt(Tool tool, std::uint32_t now);
  // A button went down: the tip goes and does not come back until the pointer leaves the tool.
  Action Pressed(std::uint32_t now);
  // The pointer left the tools' windows.
  Action Left(std::uint32_t now);
  // Time passed; the tip shows or hides when a delay ran out.
  Action Tick(std::uint32_t now);
  // Turned off (TTM_ACTIVATE FALSE, TTM_POP, an empty text): hides now.
  Action Cancel();

  bool shown() const { return shown_; }
  Tool tool() const { return tool_; }
  // Milliseconds until the next Tick that may change something; -1 for none.
  int NextDeadline(std::uint32_t now) const;

 private:
  Action Hide();

  Delays delays_;
  Tool tool_ = 0;  // the tool under the pointer
  bool shown_ = false;
  bool suppressed_ = false;  // pressed over the tool: no tip until it is left
  bool waiting_ = false;
  std::uint32_t due_ = 0;  // when the wait ends (show) or the tip times out (hide)
  std::uint32_t hidden_at_ = 0;
  bool recently_shown_ = false;
};

}  // namespace platform::controls
