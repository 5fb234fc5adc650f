// The program's only command-line options, which print and exit instead of opening the
// window: --version and --help. Any other argument is left alone, as before.
#pragma once

#include <optional>
#include <string_view>

// The exit code when the first argument asks for information (printed to standard output),
// or nothing when the window is to open.
std::optional<int> RunInformationOption(int argc, const char* const* argv);

// The texts those options print.
std::string_view VersionText();
std::string_view HelpText();
