// Win32 gdi functions of the platform layer.
#pragma once

#include <win32/types.h>
