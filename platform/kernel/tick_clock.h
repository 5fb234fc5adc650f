// The clock of GetTickCount and GetTickCount64 (and so of timers and message times): the
// monotonic clock, which tests may move forward to make later deadlines come at once.
// Internal to the platform layer.
#pragma once

#include <win32/kernel.h>

namespace platform {

// Every later reading of the tick count is `milliseconds` later than it would be.
void AdvanceTickCount(ULONGLONG milliseconds);

}  // namespace platform
