// A diagnostic trace to stderr, switched on from the environment:
//   CHECKPASS_TRACE=msg,paint,x11   (any subset, comma separated; "all" for every channel)
//   msg    every message a window procedure receives: message, window class, handle, id
//   paint  every BeginPaint: window and the rectangle to paint
//   x11    every X event the desktop backend takes in: type, X window, rectangles
// The trace never prints window text, message parameters or key codes: what a user types
// (a password) must not reach a terminal or a log.
#pragma once

#include <string_view>

namespace platform::trace {

enum Channel : unsigned {
  kMessages = 1u << 0,
  kPaint = 1u << 1,
  kX11 = 1u << 2,
};

// The channels a CHECKPASS_TRACE value names; unknown words are ignored.
unsigned ParseChannels(std::string_view value);

// Whether a channel is on: read from CHECKPASS_TRACE at the first call.
bool On(Channel channel);

// Replaces the channels read from the environment (tests).
void SetChannels(unsigned channels);

// Writes one line "trace <channel>: <text>" to stderr in one write, so that lines of
// several threads do not interleave.
void Line(Channel channel, std::string_view text);

}  // namespace platform::trace
