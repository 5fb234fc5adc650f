// The texts the standard controls show themselves, in the user's interface language
// (GetUserDefaultUILanguage): English, simplified or traditional Chinese.
// Internal to the platform layer.
#pragma once

#include <win32/windows.h>

namespace platform::controls {

enum class SystemText { kUndo, kCut, kCopy, kPaste, kDelete, kSelectAll };

LPCWSTR SystemString(SystemText text);

}  // namespace platform::controls
