/*
 * Builds a private root folder with one subfolder per variable, points the environment at them,
 * and leaves the root on a process-wide list. The list's destructor deletes the roots at normal
 * exit, so a test has nothing to clean up itself.
 */
#include "tests/support/test_environment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace testsupport {
namespace {

// The folders made by this process, removed at exit.
class TemporaryFolders {
 public:
  void Add(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.push_back(path);
  }
  ~TemporaryFolders() {
    for (const std::string& path : paths_) {
      // The error_code overload reports failure without throwing, so one stubborn folder does not
      // keep the rest from being removed.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

TemporaryFolders& FoldersToRemove() {
  // Built on first use and destroyed during normal exit, which is what triggers the removal; an
  // abort skips it.
  static TemporaryFolders folders;
  return folders;
}

}  // namespace

std::string IsolateTestEnvironment() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the folder would be created directly under "/".
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/checkpass-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  std::string root = pattern;
  // Registered before anything is put inside, so the root is removed even if a later step fails.
  FoldersToRemove().Add(root);
  const std::pair<const char*, const char*> folders[] = {
      {"HOME", "/home"},
      {"XDG_CONFIG_HOME", "/config"},
      {"XDG_DATA_HOME", "/data"},
      {"XDG_STATE_HOME", "/state"},
      {"XDG_CACHE_HOME", "/cache"},
      {"XDG_RUNTIME_DIR", "/run"},
      // The single-instance locks, kept apart from other runs of the same user.
      {"CHECKPASS_LOCK_DIR", "/locks"},
  };
  for (const auto& [variable, folder] : folders) {
    std::string path = root + folder;
    mkdir(path.c_str(), 0700);
    // setenv can disturb a getenv running in another thread, so call this before starting threads.
    setenv(variable, path.c_str(), 1);
  }
  for (const char* proxy :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(proxy);
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  return root;
}

}  // namespace testsupport
