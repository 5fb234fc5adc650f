// UTF-16 text as UTF-8 bytes, for the framework's markup and for command arguments.
#pragma once

#include <string>

std::string ToUtf8(const std::u16string& text);
