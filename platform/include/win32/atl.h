// The WTL/ATL stand-ins: CWindow, CWindowImpl with its class registration, message maps
// with handled flags, chaining and reflection, the cracked handler forms, the module object
// and the CPoint/CSize/CRect helpers.
#pragma once

#include <win32/atl_message_map.h>
#include <win32/atl_module.h>
#include <win32/atl_types.h>
#include <win32/atl_window.h>
#include <win32/atl_window_impl.h>

using namespace ATL;
using namespace WTL;
