/*
 * Converts paths between UTF-16 with backslashes and UTF-8 with forward slashes, turns errno
 * values into Windows error codes, and finds or creates folders. An ENOENT needs a second look at
 * the disk to tell a missing file from a missing folder, so errno is passed in by value before
 * that lookup can change it.
 */
#include "kernel/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kernel/unicode.h"

namespace platform {

std::string NativePath(LPCWSTR path) {
  if (!path) return {};
  std::u16string_view view(path);
  std::string native = Utf16ToUtf8(view);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

std::u16string WidePath(std::string_view native) {
  return Utf8ToUtf16(native);
}

// For "a/b/c.txt" the answer is ERROR_FILE_NOT_FOUND if a/b is a folder, else
// ERROR_PATH_NOT_FOUND.
DWORD MissingPathError(const std::string& native) {
  std::size_t slash = native.find_last_of('/');
  if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;  // the current folder
  std::string folder = slash == 0 ? "/" : native.substr(0, slash);
  struct stat info;
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

DWORD FileErrorFromErrno(int error, const std::string& native) {
  switch (error) {
    case ENOENT:
      return MissingPathError(native);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    default:
      return ERROR_ACCESS_DENIED;
  }
}

bool CopyToBuffer(std::u16string_view text, LPWSTR buffer, std::size_t size) {
  // The terminator needs room too: "abc" takes a size of 4. On failure nothing is written.
  if (!buffer || text.size() + 1 > size) return false;
  std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
  buffer[text.size()] = u'\0';
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string XdgBaseFolder(const char* variable, const std::string& home, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return home + fallback;
}

// Creates each level in turn: "/a/b" makes "/a", then "/a/b". The search starts at 1 to skip the
// root slash. EEXIST lets present levels pass with their modes unchanged, and the final check
// catches a name held by something other than a folder.
bool MakePrivateFolders(const std::string& path) {
  if (IsFolder(path)) return true;
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsFolder(path);
}

}  // namespace platform
