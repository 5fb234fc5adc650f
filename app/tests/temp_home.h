// Points HOME and the XDG folders at a fresh temporary folder for the life of the object,
// so that tests never touch the real home folder.
#pragma once

#include <filesystem>

#include "tests/support/temporary_folder.h"

class TempHome {
 public:
  TempHome() {
    const std::filesystem::path& root = folder_.path();
    environment_.Set("HOME", root.string());
    environment_.Set("XDG_CONFIG_HOME", (root / ".config").string());
    environment_.Set("XDG_DATA_HOME", (root / ".local/share").string());
    environment_.Set("XDG_STATE_HOME", (root / ".local/state").string());
    environment_.Set("XDG_CACHE_HOME", (root / ".cache").string());
    environment_.Set("XDG_RUNTIME_DIR", (root / "run").string());
    std::filesystem::create_directories(root / "run");
    environment_.Set("CHECKPASS_LOCK_DIR", (root / "locks").string());
    std::filesystem::create_directory(root / "locks");
    std::filesystem::permissions(root / "locks", std::filesystem::perms::owner_all);
  }

  const std::filesystem::path& Root() const { return folder_.path(); }

 private:
  // Declared in this order so that the variables are put back before the folder goes.
  testsupport::TemporaryFolder folder_{"checkpass-app"};
  testsupport::ScopedEnvironment environment_;
};
