// What the stand-in query library answers, so that a test can tell it was called.
#pragma once

#include <win32/types.h>

inline constexpr INT32 kFakeVerdict = 4242;
