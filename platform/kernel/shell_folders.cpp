// The shell's special folders Templates and History on a Linux account:
// - Templates: the XDG templates folder (XDG_TEMPLATES_DIR in
//   $XDG_CONFIG_HOME/user-dirs.dirs, default ~/.config, with $HOME expanded) when it
//   exists; else $XDG_DATA_HOME/checkpass/Templates (default ~/.local/share), which the
//   layer makes (mode 0700) so that it exists on a fresh account.
// - History: $XDG_STATE_HOME/checkpass/History (default ~/.local/state), made the same way;
//   it survives restarts.
// XDG variables that are not absolute paths are ignored, as the XDG rules say.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "kernel/paths.h"

namespace {

// XDG_TEMPLATES_DIR of user-dirs.dirs: a line XDG_TEMPLATES_DIR="$HOME/..." or "/...".
// "$HOME" alone means the folder is switched off.
std::optional<std::string> XdgTemplatesFolder(const std::string& home) {
  std::ifstream file(platform::XdgBaseFolder("XDG_CONFIG_HOME", home, "/.config") +
                     "/user-dirs.dirs");
  std::string line;
  std::optional<std::string> found;
  while (std::getline(file, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::string key = "XDG_TEMPLATES_DIR=";
    if (line.compare(start, key.size(), key) != 0) continue;
    std::string raw = line.substr(start + key.size());
    if (raw.size() < 2 || raw.front() != '"') continue;
    std::string value;
    bool closed = false;
    for (std::size_t i = 1; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) {
        value += raw[++i];
      } else if (raw[i] == '"') {
        closed = true;
        break;
      } else {
        value += raw[i];
      }
    }
    if (!closed) continue;
    if (value.rfind("$HOME", 0) == 0) {
      std::string rest = value.substr(5);
      if (rest.empty() || rest == "/") {
        found.reset();
        continue;
      }
      if (rest.front() != '/') continue;
      value = home + rest;
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    found = value;  // the last assignment counts, as in the shell
  }
  return found;
}

std::optional<std::string> TemplatesFolder(const std::string& home) {
  std::optional<std::string> xdg = XdgTemplatesFolder(home);
  if (xdg && platform::IsFolder(*xdg)) return xdg;
  std::string own =
      platform::XdgBaseFolder("XDG_DATA_HOME", home, "/.local/share") + "/checkpass/Templates";
  if (!platform::MakePrivateFolders(own)) return std::nullopt;
  return own;
}

std::optional<std::string> HistoryFolder(const std::string& home) {
  std::string own =
      platform::XdgBaseFolder("XDG_STATE_HOME", home, "/.local/state") + "/checkpass/History";
  if (!platform::MakePrivateFolders(own)) return std::nullopt;
  return own;
}

}  // namespace

BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR lpszPath, int csidl, BOOL fCreate) {
  if (!lpszPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpszPath[0] = u'\0';
  const char* home_value = std::getenv("HOME");
  if (!home_value || home_value[0] != '/') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string home = home_value;
  while (home.size() > 1 && home.back() == '/') home.pop_back();

  std::optional<std::string> folder;
  switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_TEMPLATES:
      folder = TemplatesFolder(home);
      break;
    case CSIDL_HISTORY:
      folder = HistoryFolder(home);
      break;
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
  }
  if (!folder) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!platform::CopyToBuffer(platform::WidePath(*folder), lpszPath, MAX_PATH)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}
