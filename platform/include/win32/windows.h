// The one header callers include: everything of the platform layer.
#pragma once

#include <win32/types.h>
#include <win32/kernel.h>
#include <win32/gdi.h>
#include <win32/user.h>
#include <win32/user_controls.h>
