/*
 * Decides which diagnostic channels are on and writes their lines to stderr. The first call of On
 * reads the environment through ParseChannels and keeps the mask in one atomic, which later calls
 * test and SetChannels overwrites. Line does not consult On, so that check is left to its caller.
 */
#include "kernel/trace.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace platform::trace {
namespace {

// Marks the mask as not read yet; ParseChannels cannot return it, since it sets only the three
// channel bits.
constexpr unsigned kUnread = ~0u;
std::atomic<unsigned> channels{kUnread};

const char* ChannelName(Channel channel) {
  switch (channel) {
    case kMessages:
      return "msg";
    case kPaint:
      return "paint";
    case kX11:
      return "x11";
  }
  return "?";
}

}  // namespace

unsigned ParseChannels(std::string_view value) {
  unsigned result = 0;
  while (!value.empty()) {
    const size_t comma = value.find(',');
    // Words must match exactly, blanks included. "msg,x11" gives 1 | 4 = 5, but in "msg, x11" the
    // second word is " x11" and is ignored.
    const std::string_view word = value.substr(0, comma);
    if (word == "msg") result |= kMessages;
    if (word == "paint") result |= kPaint;
    if (word == "x11") result |= kX11;
    if (word == "all") result |= kMessages | kPaint | kX11;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return result;
}

bool On(Channel channel) {
  unsigned current = channels.load(std::memory_order_relaxed);
  if (current == kUnread) {
    const char* value = std::getenv("CHECKPASS_TRACE");
    // Threads racing through the first call may each parse the variable. An unset one stores 0, so
    // it is not looked up again.
    current = value ? ParseChannels(value) : 0;
    channels.store(current, std::memory_order_relaxed);
  }
  return (current & channel) != 0;
}

void SetChannels(unsigned value) {
  channels.store(value, std::memory_order_relaxed);
}

void Line(Channel channel, std::string_view text) {
  std::string line = "trace ";
  line += ChannelName(channel);
  line += ": ";
  line += text;
  line += '\n';
  // One write a line; a short write to a terminal or pipe is not retried.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace platform::trace
