// Named mutexes as exclusive locks (flock) on lock files in a folder named by the numeric
// user id, /tmp/checkpass-<uid> (or /run/user/<uid>/checkpass when another user holds that
// name, kernel/lock_folder.h): every process of the user finds the same lock whatever its
// environment (XDG_RUNTIME_DIR, TMPDIR and HOME differ after su, sudo -u and in cron). The
// lock belongs to the open file, so a second CreateMutexW, in this or another process, finds
// it held; it vanishes with the handle or the process. The lock files themselves stay.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "kernel/kernel_objects.h"
#include "kernel/lock_folder.h"
#include "kernel/unicode.h"

namespace {

class NamedMutex : public platform::KernelObject {
 public:
  explicit NamedMutex(int fd) : fd_(fd) {}
  ~NamedMutex() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

bool IsAbsolute(const char* path) {
  return path && path[0] == '/';
}

// The folder of the lock files, or empty when there is none that is safe to use.
// CHECKPASS_LOCK_DIR names another private folder of the user's, for tests that must keep
// their runs apart; every copy that is to meet the others must be given the same one.
// A folder that was named but cannot be used gives none: falling back would meet copies
// that were kept apart, or miss the ones that were to be met.
std::string LockFolder() {
  const char* chosen = std::getenv("CHECKPASS_LOCK_DIR");
  if (chosen && *chosen) {
    return IsAbsolute(chosen) && platform::IsPrivateFolder(chosen, ::getuid()) ? chosen : "";
  }
  return platform::LockFolderUnder("/tmp", "/run/user", ::getuid());
}

// A file name that only the mutex's name gives: letters and digits stay, every other byte
// of its UTF-8 form becomes _XX; long names are cut and end in a hash of the whole name.
std::string LockFileName(const std::u16string& name) {
  static const char kHex[] = "0123456789abcdef";
  std::string utf8 = platform::Utf16ToUtf8(name);
  std::string safe;
  for (unsigned char c : utf8) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      safe += static_cast<char>(c);
    } else {
      safe += '_';
      safe += kHex[c >> 4];
      safe += kHex[c & 15];
    }
  }
  if (safe.size() > 180) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : utf8) hash = (hash ^ c) * 1099511628211ull;
    safe.resize(160);
    safe += '-';
    for (int shift = 60; shift >= 0; shift -= 4) safe += kHex[(hash >> shift) & 15];
  }
  return "mutex-" + safe + ".lock";
}

}  // namespace

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                           LPCWSTR lpName) {
  if (!lpName || !*lpName) {
    HANDLE handle = platform::AddKernelObject(std::make_unique<NamedMutex>(-1));
    SetLastError(ERROR_SUCCESS);
    return handle;
  }
  std::string folder = LockFolder();
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::string path = folder + "/" + LockFileName(lpName);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  bool held_elsewhere = locked != 0 && errno == EWOULDBLOCK;
  if (locked != 0 && !held_elsewhere) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE handle = platform::AddKernelObject(std::make_unique<NamedMutex>(fd));
  SetLastError(held_elsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  // Nobody waits on these mutexes: releasing only checks the handle.
  return platform::FindKernelObject<NamedMutex>(hMutex) ? TRUE : FALSE;
}
