/*
 * Turns key = value text into environment variables. ApplyProgramSettings lists the paths with the
 * lowest priority first and hands them to ApplySettingsFiles, which reads each file, has
 * ParseSettingsText split it into assignments, and merges these in a map before touching the
 * environment. Problems do not stop the work: they gather in one string that is passed along and
 * printed at the end.
 */
#include "settings_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "library_folder.h"

namespace {

struct KeyVariable {
  std::string_view key;
  const char* variable;
};

constexpr KeyVariable kKeys[] = {
    {"service", "CHECKPASS_SERVER"},  {"exchange", "CHECKPASS_QUERY"},
    {"kind", "CHECKPASS_RANGE_MODE"}, {"ca_file", "CHECKPASS_CA_FILE"},
    {"scale", "CHECKPASS_SCALE"},
};

// The result is a view into the caller's text, not a copy. Counting '\r' as blank lets files with
// CRLF line ends parse like others.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

const char* VariableOfKey(std::string_view key) {
  for (const KeyVariable& entry : kKeys)
    if (entry.key == key) return entry.variable;
  return nullptr;
}

bool IsKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

void AddProblem(std::string& problems, std::string_view fileName, int line,
                const std::string& what) {
  problems.append(fileName).append(":").append(std::to_string(line)).append(": ");
  problems.append(what).append("; skipped\n");
}

// An empty file gives an empty text; nullopt is kept for a file that cannot be opened.
std::optional<std::string> FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::vector<SettingAssignment> ParseSettingsText(std::string_view text, std::string_view fileName,
                                                 std::string& problems) {
  std::vector<SettingAssignment> assignments;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // The last line may lack a newline: end is then npos, and end + 1 would wrap to 0, remove
    // nothing and loop for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    // Without '=' the key is left empty, so the test below rejects the line.
    const std::string_view key =
        Trimmed(line.substr(0, equals == std::string_view::npos ? 0 : equals));
    bool wellFormed = equals != std::string_view::npos && !key.empty();
    for (char c : key) wellFormed = wellFormed && IsKeyCharacter(c);
    if (!wellFormed) {
      // The line itself is not repeated: it might hold anything, a password included.
      AddProblem(problems, fileName, lineNumber, "not a setting of the form key = value");
      continue;
    }
    const char* variable = VariableOfKey(key);
    if (variable == nullptr) {
      AddProblem(problems, fileName, lineNumber, "unknown setting \"" + std::string(key) + "\"");
      continue;
    }
    // Only the first '=' separates: "ca_file = /a=b.pem" gives CHECKPASS_CA_FILE the value
    // /a=b.pem, and "scale =" gives an empty value.
    assignments.push_back({variable, std::string(Trimmed(line.substr(equals + 1)))});
  }
  return assignments;
}

std::string ApplySettingsFiles(const std::vector<std::string>& pathsLowestFirst) {
  std::string problems;
  std::map<std::string, std::string> values;
  for (const std::string& path : pathsLowestFirst) {
    const std::optional<std::string> text = FileText(path);
    if (!text) continue;
    for (SettingAssignment& assignment : ParseSettingsText(*text, path, problems))
      values[assignment.variable] = std::move(assignment.value);
  }
  // A variable set to an empty text counts as set, so it still wins over the files.
  for (const auto& [variable, value] : values)
    if (std::getenv(variable.c_str()) == nullptr) setenv(variable.c_str(), value.c_str(), 0);
  return problems;
}

// A relative XDG_CONFIG_HOME is passed over and HOME tried instead.
std::optional<std::string> UserSettingsFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/')
    return std::string(config) + "/checkpass/checkpass.conf";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return std::string(home) + "/.config/checkpass/checkpass.conf";
}

void ApplyProgramSettings() {
  std::vector<std::string> paths;
  if (!ProgramRunsFromBuildTree()) paths.emplace_back(kSystemSettingsFilePath);
  if (std::optional<std::string> user = UserSettingsFilePath()) paths.push_back(std::move(*user));
  const std::string problems = ApplySettingsFiles(paths);
  // Each problem ends in a newline, so splitting there puts the program's name before each one.
  std::istringstream lines(problems);
  for (std::string line; std::getline(lines, line);)
    std::fprintf(stderr, "checkpass: %s\n", line.c_str());
}
