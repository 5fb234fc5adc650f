// Win32 paths to file system paths and back: UTF-16 with '\\' or '/' separators in,
// UTF-8 with '/' on disk.
#pragma once

#include <string>
#include <string_view>

#include <win32/kernel.h>

namespace platform {

// UTF-8 with every '\\' turned into '/'. Null gives an empty path.
std::string NativePath(LPCWSTR path);
std::u16string WidePath(std::string_view native);

// The error Win32 reports for a path that names nothing: ERROR_FILE_NOT_FOUND when its
// folder exists, else ERROR_PATH_NOT_FOUND.
DWORD MissingPathError(const std::string& native);

// Win32 error code for an errno value of a file operation on that path.
DWORD FileErrorFromErrno(int error, const std::string& native);

// Copies text and its terminator into a caller's buffer of `size` units; false (nothing
// written) when it does not fit.
bool CopyToBuffer(std::u16string_view text, LPWSTR buffer, std::size_t size);

// True when the path names a folder.
bool IsFolder(const std::string& path);

// An XDG base folder ("XDG_CACHE_HOME", ...): the variable when it holds an absolute path,
// else home + fallback (XDG variables that are not absolute paths are ignored).
std::string XdgBaseFolder(const char* variable, const std::string& home, const char* fallback);

// Makes the folder and any missing parents; the folders it makes get mode 0700.
bool MakePrivateFolders(const std::string& path);

}  // namespace platform
