// Files through file descriptors behind checked handles.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kernel/kernel_objects.h"
#include "kernel/paths.h"
#include "kernel/unicode.h"

namespace {

// Each open file lives in the shared kernel object table as one of these. It owns its descriptor
// and closes it when destroyed, so nothing else may close a descriptor once it has been handed
// over. The two access flags are fixed at opening and checked before each read or write.
class File : public platform::KernelObject {
 public:
  File(int fd, bool readable, bool writable) : fd_(fd), readable_(readable), writable_(writable) {}
  ~File() override { ::close(fd_); }
  int fd() const { return fd_; }
  bool readable() const { return readable_; }
  bool writable() const { return writable_; }

 private:
  int fd_;
  bool readable_;
  bool writable_;
};

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null, so its errors go through here
// and not through Fail.
HANDLE FailFile(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (!lpFileName) return FailFile(ERROR_INVALID_PARAMETER);
  std::string path = platform::NativePath(lpFileName);
  if (path.empty()) return FailFile(ERROR_PATH_NOT_FOUND);

  // GENERIC_ALL counts as both kinds of access. With neither, for example an access of 0, the file
  // is still opened O_RDONLY but both flags stay false: its size can be asked for, while ReadFile
  // and WriteFile answer ERROR_ACCESS_DENIED.
  bool readable = (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
  bool writable = (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  int flags = O_CLOEXEC | (readable && writable ? O_RDWR : writable ? O_WRONLY : O_RDONLY);
  bool report_existing = false;
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      // O_EXCL makes open fail with EEXIST when the name is taken, which FileErrorFromErrno turns
      // into ERROR_FILE_EXISTS.
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      report_existing = true;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      // Neither O_EXCL nor O_TRUNC: an existing file is opened with its content kept.
      flags |= O_CREAT;
      report_existing = true;
      break;
    case TRUNCATE_EXISTING:
      if (!writable) return FailFile(ERROR_INVALID_PARAMETER);
      flags |= O_TRUNC;
      break;
    default:
      return FailFile(ERROR_INVALID_PARAMETER);
  }

  // Looked up before the open, because open with O_CREAT does not tell whether it created the
  // file, and the last error set at the end depends on that.
  struct stat before;
  bool existed = ::stat(path.c_str(), &before) == 0;
  // Folders are not files here, as on Windows without backup semantics.
  if (existed && S_ISDIR(before.st_mode)) return FailFile(ERROR_ACCESS_DENIED);

  // A signal can interrupt the open, which is then repeated. The mode 0666 applies only to a new
  // file and is narrowed by the process's umask.
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FailFile(platform::FileErrorFromErrno(errno, path));

  // The path may have come to name something else since the stat above, and O_RDONLY can open a
  // folder, so the descriptor itself is checked. No File owns it yet, hence the explicit close on
  // failure.
  struct stat after;
  if (::fstat(fd, &after) != 0 || S_ISDIR(after.st_mode)) {
    ::close(fd);
    return FailFile(ERROR_ACCESS_DENIED);
  }
  HANDLE handle = platform::AddKernelObject(std::make_unique<File>(fd, readable, writable));
  // Success sets the last error too: after CREATE_ALWAYS or OPEN_ALWAYS, ERROR_ALREADY_EXISTS
  // tells the caller that the file was there before. It is set last, so that adding the object
  // cannot disturb it.
  SetLastError(report_existing && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Repeats read until the request is filled or the file ends, since one read may return less. Asked
// for 100 bytes with 60 left, it gets 60, then 0, and returns TRUE with a count of 60.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  // Cleared first, so that the early failures below report 0 bytes.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  File* file = platform::FindKernelObject<File>(hFile);
  // FindKernelObject has already set ERROR_INVALID_HANDLE, also for a handle of another kind such
  // as a mutex.
  if (!file) return FALSE;
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead > 0)) return Fail(ERROR_INVALID_PARAMETER);
  if (!file->readable()) return Fail(ERROR_ACCESS_DENIED);
  char* out = static_cast<char*>(lpBuffer);
  DWORD total = 0;
  while (total < nNumberOfBytesToRead) {
    ssize_t got = ::read(file->fd(), out + total, nNumberOfBytesToRead - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Bytes read before the error are in the buffer and have moved the file position, so they
      // are still counted.
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
      return Fail(ERROR_ACCESS_DENIED);
    }
    if (got == 0) break;  // end of file: success with fewer bytes
    total += static_cast<DWORD>(got);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  File* file = platform::FindKernelObject<File>(hFile);
  if (!file) return FALSE;
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite > 0))
    return Fail(ERROR_INVALID_PARAMETER);
  if (!file->writable()) return Fail(ERROR_ACCESS_DENIED);
  const char* in = static_cast<const char*>(lpBuffer);
  DWORD total = 0;
  while (total < nNumberOfBytesToWrite) {
    ssize_t put = ::write(file->fd(), in + total, nNumberOfBytesToWrite - total);
    if (put < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure, because repeating it might never end. errno is meaningful
    // only for a negative result, so it is consulted only then.
    if (put <= 0) {
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
      return Fail(put < 0 && errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    }
    total += static_cast<DWORD>(put);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  File* file = platform::FindKernelObject<File>(hFile);
  if (!file) return FALSE;
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
  struct stat info;
  if (::fstat(file->fd(), &info) != 0) return Fail(ERROR_ACCESS_DENIED);
  lpFileSize->QuadPart = static_cast<LONGLONG>(info.st_size);
  return TRUE;
}

// Splits the 64-bit size in two: 5 GiB is 0x140000000, giving a high part of 1 and a returned low
// part of 0x40000000. On failure the error set by GetFileSizeEx stands.
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  auto value = static_cast<ULONGLONG>(size.QuadPart);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(value >> 32);
  SetLastError(NO_ERROR);  // tells a size whose low part is INVALID_FILE_SIZE from failure
  return static_cast<DWORD>(value & 0xFFFFFFFFu);
}

// With a high part, the two halves form one signed 64-bit distance: high -1 and low -10 join to
// 0xFFFFFFFFFFFFFFF6, which is -10. The low half goes through DWORD so that its sign bit does not
// spread into the high half. The high part is also an output and receives the upper half of the
// new position.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod) {
  File* file = platform::FindKernelObject<File>(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  int whence = dwMoveMethod == FILE_BEGIN     ? SEEK_SET
               : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
               : dwMoveMethod == FILE_END     ? SEEK_END
                                              : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the distance is a signed 32-bit value.
  long long distance =
      lpDistanceToMoveHigh
          ? static_cast<long long>(
                (static_cast<unsigned long long>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                static_cast<DWORD>(lDistanceToMove))
          : lDistanceToMove;
  off_t position = ::lseek(file->fd(), static_cast<off_t>(distance), whence);
  if (position < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);  // ERROR_NEGATIVE_SEEK and its kin
    return INVALID_SET_FILE_POINTER;
  }
  auto value = static_cast<unsigned long long>(position);
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(value >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(value & 0xFFFFFFFFu);
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::string path = platform::NativePath(lpFileName);
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  struct stat info;
  // lstat does not follow links, so a link to a folder is deleted as a link. If lstat fails,
  // unlink is left to fail and supply the error.
  if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (::unlink(path.c_str()) != 0) return Fail(platform::FileErrorFromErrno(errno, path));
  return TRUE;
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::string from = platform::NativePath(lpExistingFileName);
  std::string to = platform::NativePath(lpNewFileName);
  if (from.empty() || to.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  struct stat info;
  if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
    // Without replacing, an existing target refuses the move, as on Windows; a file or
    // folder moved onto its own name stays where it is. RENAME_NOREPLACE renames folders
    // too (link(2) cannot); a file system without it gets link and unlink.
    struct stat target;
    // Must come before renameat2, which with RENAME_NOREPLACE would refuse a move onto the same
    // name with EEXIST.
    if (::lstat(from.c_str(), &info) == 0 && ::lstat(to.c_str(), &target) == 0 &&
        info.st_dev == target.st_dev && info.st_ino == target.st_ino)
      return TRUE;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return TRUE;
    // EINVAL comes from a file system without the flag, ENOSYS from a kernel without the call.
    // link also fails with EEXIST when the target exists, so the fallback replaces nothing either.
    // The errno read below is that of the last call tried.
    if (errno == EINVAL || errno == ENOSYS) {
      if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return TRUE;
      }
    }
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : platform::FileErrorFromErrno(errno, to));
  }
  // Without this check, rename could replace an empty folder with another folder.
  if (::lstat(to.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // rename(2) swaps the name in one step: whoever has the old file open or mapped keeps it.
  if (::rename(from.c_str(), to.c_str()) != 0)
    return Fail(platform::FileErrorFromErrno(errno, from));
  return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string path = platform::NativePath(lpFileName);
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0) {
    SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : platform::FileErrorFromErrno(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  // Only one attribute is returned, and folders are tested first, so a folder without write
  // permission is still reported as a plain folder.
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if (::access(path.c_str(), W_OK) != 0) return FILE_ATTRIBUTE_READONLY;
  return FILE_ATTRIBUTE_NORMAL;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
  std::string path = platform::NativePath(lpPathName);
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (::mkdir(path.c_str(), 0777) != 0) {
    // Mapped here because FileErrorFromErrno would give ERROR_FILE_EXISTS. ENOENT means that a
    // parent is missing, since mkdir creates one level only.
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(platform::FileErrorFromErrno(errno, path));
  }
  return TRUE;
}

// The result counts the terminator only when the buffer is null or too small. For the value "abc",
// a size of 4 returns 3, while a size of 3 returns 4, the size to call again with.
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  const char* value = lpName ? std::getenv(platform::Utf16ToUtf8(lpName).c_str()) : nullptr;
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::u16string wide = platform::Utf8ToUtf16(value);
  if (!platform::CopyToBuffer(wide, lpBuffer, nSize)) return static_cast<DWORD>(wide.size() + 1);
  return static_cast<DWORD>(wide.size());
}
