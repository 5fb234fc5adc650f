// The running program's own path, as long as the system makes it.
#pragma once

#include <optional>
#include <string>

// The full path of the program's executable; nothing when the system gives none.
std::optional<std::u16string> ProgramFilePath();
