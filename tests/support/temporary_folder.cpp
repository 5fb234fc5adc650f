/*
 * Makes and removes a uniquely named folder, and keeps a log of overwritten environment variables
 * that is played back on destruction.
 */
#include "tests/support/temporary_folder.h"

#include <cstdlib>
#include <stdexcept>

namespace testsupport {
namespace {

void Put(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

}  // namespace

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // Deleting entries needs owner rights on the folder itself; errors are dropped because a
  // destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnvironment::~ScopedEnvironment() {
  // Newest first, so a variable set twice ends at its first saved value: unset, then "1", then "2"
  // goes back to "1" and then to unset.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Put(it->name, it->value);
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  const char* old = std::getenv(name.c_str());
  saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
  Put(name, value);
}

}  // namespace testsupport
