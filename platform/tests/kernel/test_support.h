// Temporary folders and environment variables for the kernel tests: nothing here touches
// the real home folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kernel-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::u16string wide() const { return std::u16string(path_.begin(), path_.end()); }
  // The path with Win32 separators, as callers build them.
  std::u16string backslashed(const std::u16string& name = u"") const {
    std::u16string out = wide();
    for (char16_t& c : out)
      if (c == u'/') c = u'\\';
    return name.empty() ? out : out + u"\\" + name;
  }

 private:
  std::string path_;
};

// Sets (or, with nullopt, removes) environment variables and puts them back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Put(it->name, it->value);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, std::optional<std::string> value) {
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    Put(name, value);
  }

 private:
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  static void Put(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  std::vector<Saved> saved_;
};

inline std::u16string Wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

inline std::string Narrow(const std::u16string& ascii) {
  std::string out;
  for (char16_t c : ascii) out += static_cast<char>(c);
  return out;
}
