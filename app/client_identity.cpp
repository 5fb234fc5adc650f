/*
 * Loads the stored identity or, when the file gives too short a text, makes a new one and writes
 * it back. The text goes through the thread's ANSI code page in both directions. The result of the
 * write is not looked at, so an identity that could not be saved is replaced by another one at the
 * next run.
 */
#include "client_identity.h"

#include <new>

#include <win32/windows.h>

#include "legacy_multibyte.h"

namespace {

constexpr size_t kIdentityLength = 18;
constexpr const char16_t* kIdentityFileName = u"\\ARGUID.GIF";

// The first 18 characters of a new GUID's text form: 8-4-4 lower-case hexadecimal groups.
std::u16string NewIdentity() {
  UUID uuid{};
  UuidCreate(&uuid);
  RPC_WSTR text = nullptr;
  std::u16string identity;
  if (UuidToStringW(&uuid, &text) == RPC_S_OK && text != nullptr) {
    WCHAR front[kIdentityLength + 1] = {};
    // lstrcpynW counts the terminator, so 19 copies 18 characters: 8 + 1 + 4 + 1 + 4, up to the
    // third hyphen.
    lstrcpynW(front, text, static_cast<int>(kIdentityLength + 1));
    identity = front;
    RpcStringFreeW(&text);
  }
  return identity;
}

}  // namespace

std::u16string GetClientIdentity() {
  WCHAR folder[MAX_PATH] = {};
  bool haveFolder = SHGetSpecialFolderPathW(nullptr, folder, CSIDL_HISTORY, FALSE) != FALSE;
  if (!haveFolder) return NewIdentity();
  std::u16string path = std::u16string(folder) + kIdentityFileName;

  std::u16string stored;
  ReadFileText(path, stored);
  // A file that cannot be read leaves the text empty and so ends up here as too short.
  if (stored.size() >= kIdentityLength) return stored;

  std::u16string identity = NewIdentity();
  WriteFileText(path, identity);
  return identity;
}

bool ReadFileText(const std::u16string& path, std::u16string& text) {
  text.clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;

  DWORD sizeHigh = 0;
  DWORD size = GetFileSize(file, &sizeHigh);
  // INVALID_FILE_SIZE can also be the low half of a real size; only GetLastError tells a failure
  // apart.
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    CloseHandle(file);
    return false;
  }

  std::string bytes;
  // A file too large to read in one go is treated like a read error: an empty file.
  if (sizeHigh == 0 && size > 0) {
    try {
      bytes.resize(size);
    } catch (const std::bad_alloc&) {
      bytes.clear();
    }
    DWORD read = 0;
    if (!bytes.empty() && ReadFile(file, bytes.data(), size, &read, nullptr) != FALSE)
      bytes.resize(read);
    else
      bytes.clear();
  }
  CloseHandle(file);

  text = FromLegacyMultibyte(bytes);
  return true;
}

bool WriteFileText(const std::u16string& path, const std::u16string& text) {
  std::string bytes = ToLegacyMultibyte(text);
  // CREATE_ALWAYS empties an existing file, so no tail of a longer old text stays behind the new
  // one.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  if (!bytes.empty())
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return true;
}
