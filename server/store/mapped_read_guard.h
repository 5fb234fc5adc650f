// A mapped index whose file is cut short under the service (truncated, or rewritten in
// place) raises SIGBUS on the next read of a page past the new end. Reads done inside
// GuardMappedReads come back as a failure instead, and the service goes on; elsewhere
// SIGBUS still ends the process.
//
// The guard costs one sigsetjmp without saving the signal mask (no system call) and two
// writes of a thread-local pointer per call: tens of nanoseconds, against a lookup's few
// cache misses (bench/digest_lookup_bench measures both).
#pragma once

#include <csetjmp>

namespace checkpass::server {

namespace mapped_read_guard_detail {

struct Frame {
  sigjmp_buf jump;
};

// The innermost guard of this thread, for the signal handler; the only state it may touch.
extern thread_local Frame* current_frame;

}  // namespace mapped_read_guard_detail

// Installs the SIGBUS handler the guard needs; once, before serving.
void InstallMappedReadGuard();

// Runs read, which must only read memory and keep no object with a destructor of its own
// alive across a read of the mapping; false when a read of a mapping failed in it.
template <typename Read>
bool GuardMappedReads(Read&& read) {
  using mapped_read_guard_detail::current_frame;
  mapped_read_guard_detail::Frame frame;
  mapped_read_guard_detail::Frame* const outer = current_frame;
  current_frame = &frame;
  if (sigsetjmp(frame.jump, 0) != 0) {
    current_frame = outer;
    return false;
  }
  read();
  current_frame = outer;
  return true;
}

}  // namespace checkpass::server
