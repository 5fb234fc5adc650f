// Points HOME and the XDG folders at a fresh temporary folder for the life of the object,
// so that tests never touch the real home folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

class TempHome {
 public:
  TempHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "checkpass-app-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    Point("HOME", root_);
    Point("XDG_CONFIG_HOME", root_ / ".config");
    Point("XDG_DATA_HOME", root_ / ".local/share");
    Point("XDG_STATE_HOME", root_ / ".local/state");
    Point("XDG_CACHE_HOME", root_ / ".cache");
    Point("XDG_RUNTIME_DIR", root_ / "run");
    std::filesystem::create_directories(root_ / "run");
  }
  ~TempHome() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& Root() const { return root_; }

 private:
  void Point(const std::string& name, const std::filesystem::path& value) {
    const char* old = std::getenv(name.c_str());
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    setenv(name.c_str(), value.c_str(), 1);
  }

  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};
