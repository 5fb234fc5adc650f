// The settings file: lines "key = value" that fill in the CHECKPASS_* variables a program
// started from the desktop menu cannot be given. The per-user file
// ($XDG_CONFIG_HOME/checkpass/checkpass.conf, ~/.config/... by default) overrides the
// system-wide one (/etc/checkpass/checkpass.conf), and the environment overrides both:
// the files only set variables the environment leaves unset. Every layer goes on reading
// the environment, so the files must be applied before any thread starts.
//
//   service  CHECKPASS_SERVER       exchange  CHECKPASS_QUERY
//   kind     CHECKPASS_RANGE_MODE   ca_file   CHECKPASS_CA_FILE
//   scale    CHECKPASS_SCALE
//
// Blank lines and lines starting with '#' are ignored; a line that is not "key = value",
// or whose key is unknown, is named once on stderr and skipped. Values are taken as they
// stand (without surrounding blanks); whether they are usable is the reader's business.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SettingAssignment {
  std::string variable;  // CHECKPASS_...
  std::string value;
};

// The assignments of one file's text in order, each problem appended to `problems` as a
// line "<file>:<line>: <what>; skipped".
std::vector<SettingAssignment> ParseSettingsText(std::string_view text, std::string_view fileName,
                                                 std::string& problems);

// Reads the files in order, later ones overriding earlier ones (a missing file counts as
// empty), and sets each variable the environment does not set. Returns the problems.
std::string ApplySettingsFiles(const std::vector<std::string>& pathsLowestFirst);

// The per-user file; nothing without XDG_CONFIG_HOME or HOME as absolute paths.
std::optional<std::string> UserSettingsFilePath();

inline constexpr const char kSystemSettingsFilePath[] = "/etc/checkpass/checkpass.conf";

// The program's start: the system file and the per-user file, problems on stderr. A copy run
// from its build tree skips the system file, so that an installed package's settings steer
// neither the tests nor scripts/run.sh.
void ApplyProgramSettings();
