// The framework's XML documents: resources of the type "bkres" in the program itself.
#pragma once

#include <string>

#include <win32/windows.h>

#define BKRES_SKINS 100
#define BKRES_STYLES 101
#define BKRES_STRINGS 102
#define BKRES_MAIN_LAYOUT 103

namespace BkResource {

// The resource's bytes exactly; FALSE when it is missing, empty or cannot be loaded.
BOOL LoadXml(UINT id, std::string& out);

}  // namespace BkResource
