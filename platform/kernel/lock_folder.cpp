#include "kernel/lock_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool IsPrivateFolder(const std::string& path, uid_t uid) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
         (info.st_mode & 077) == 0;
}

namespace {

// A folder of the user's that others may not write to (a runtime folder is 0700).
bool IsOwnFolder(const std::string& path, uid_t uid) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
         (info.st_mode & 022) == 0;
}

bool MakePrivateFolder(const std::string& path, uid_t uid) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path, uid);
}

}  // namespace

std::string LockFolderUnder(const std::string& temporary_root, const std::string& runtime_root,
                            uid_t uid) {
  std::string shared = temporary_root + "/checkpass-" + std::to_string(uid);
  // Someone else's folder, or a link planted in its place, is not ours to lock in.
  if (MakePrivateFolder(shared, uid)) return shared;
  const std::string runtime = runtime_root + "/" + std::to_string(uid);
  if (!IsOwnFolder(runtime, uid)) return {};
  const std::string own = runtime + "/checkpass";
  return MakePrivateFolder(own, uid) ? own : std::string();
}

}  // namespace platform
