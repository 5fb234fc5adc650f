// Win32 kernel functions of the platform layer.
#pragma once

#include <win32/types.h>
