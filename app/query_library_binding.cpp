#include "query_library_binding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "library_folder.h"

namespace {

constexpr const char16_t* kLibraryFileName = u"\\cloudsdk.dll";
constexpr const char16_t* kLibraryResourceType = u"DLL";
constexpr WORD kLibraryResourceId = 444;

}  // namespace

namespace {

std::string NativePath(const std::u16string& path) {
  std::string bytes;
  const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                       nullptr, 0, nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), bytes.data(), size,
                      nullptr, nullptr);
  for (char& c : bytes) {
    if (c == '\\') c = '/';
  }
  return bytes;
}

// A new file of this user's only: never an existing file, nor one a link points to.
int CreateNewFile(const std::string& path) {
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Left by an earlier process of the same id, or planted: removed, never followed.
    ::unlink(path.c_str());
    fd = ::open(path.c_str(), kFlags, 0600);
  }
  return fd;
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The file behind the descriptor is a plain file of this user's, with one name, holding
// exactly these bytes.
bool HoldsExactly(int fd, const char* bytes, std::size_t size) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
      info.st_nlink != 1 || static_cast<std::size_t>(info.st_size) != size)
    return false;
  std::vector<char> read_back(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, read_back.data() + done, size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return std::memcmp(read_back.data(), bytes, size) == 0;
}

}  // namespace

int WriteResourceToVerifiedFile(HMODULE module, HRSRC resource, const std::u16string& path) {
  DWORD size = SizeofResource(module, resource);
  if (size == 0) return -1;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return -1;
  const char* bytes = static_cast<const char*>(LockResource(loaded));
  int placed = -1;
  if (bytes != nullptr) {
    // Written beside the file and renamed over it: another copy of the program may have the
    // old file mapped, and truncating it in place would pull the pages from under it.
    const std::string target = NativePath(path);
    const std::string beside = target + "." + std::to_string(::getpid()) + ".new";
    const int fd = CreateNewFile(beside);
    if (fd >= 0) {
      const bool written = WriteAll(fd, bytes, size) && HoldsExactly(fd, bytes, size) &&
                           ::rename(beside.c_str(), target.c_str()) == 0;
      if (written) {
        placed = fd;
      } else {
        ::close(fd);
        ::unlink(beside.c_str());
      }
    }
  }
  FreeResource(loaded);
  return placed;
}

bool WriteResourceToFile(HMODULE module, HRSRC resource, const std::u16string& path) {
  const int fd = WriteResourceToVerifiedFile(module, resource, path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

QueryLibraryBinding::QueryLibraryBinding(HMODULE resourceModule)
    : resource_module_(resourceModule) {}

void QueryLibraryBinding::Bind() {
  // Without a folder there is no place for the file: the library stays unbound rather
  // than being written to and loaded from the file system's root.
  const std::optional<std::u16string> folder = QueryLibraryFolder();
  if (!folder) return;
  library_path_ = *folder + kLibraryFileName;

  HRSRC resource =
      FindResourceW(resource_module_, MAKEINTRESOURCEW(kLibraryResourceId), kLibraryResourceType);
  if (resource == nullptr) return;
  library_fd_ = WriteResourceToVerifiedFile(resource_module_, resource, library_path_);
  if (library_fd_ < 0) return;
  // Loaded through the descriptor that wrote and checked the bytes: whatever the name
  // points to by now, the loader maps exactly that file.
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(library_fd_);
  load_path_.assign(by_descriptor.begin(), by_descriptor.end());
  LoadFrom(load_path_);
}

void QueryLibraryBinding::LoadQueryLibrary() {
  if (GetFileAttributesW(library_path_.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  load_path_ = library_path_;
  LoadFrom(load_path_);
}

void QueryLibraryBinding::LoadFrom(const std::u16string& path) {
  library_handle_ = LoadLibraryW(path.c_str());
  if (library_handle_ == nullptr) return;
  FARPROC entry = GetProcAddress(library_handle_, kCreateObjectExportName);
  if (entry == nullptr) return;
  auto createObject = reinterpret_cast<CreateObjectFunction>(reinterpret_cast<void (*)()>(entry));
  // The details interface is the same object with one more slot; a library without it
  // still answers, without telling why a query failed.
  void* object = nullptr;
  if (createObject(&IID_QueryDetails, &object) == S_OK && object != nullptr) {
    query_details_ = static_cast<ICloudScanDetails*>(object);
    query_object_ = query_details_;
    return;
  }
  object = nullptr;
  createObject(&IID_QueryService, &object);
  query_object_ = static_cast<ICloudScan*>(object);
}

void QueryLibraryBinding::UnloadAndDelete() {
  FreeLibrary(library_handle_);
  library_handle_ = nullptr;
  query_object_ = nullptr;
  query_details_ = nullptr;
  if (library_fd_ >= 0) ::close(library_fd_);
  library_fd_ = -1;
  // Never bound in this run: a file an earlier run left (its desktop close keeps it) goes.
  if (library_path_.empty())
    if (const std::optional<std::u16string> folder = QueryLibraryFolder())
      library_path_ = *folder + kLibraryFileName;
  if (!library_path_.empty()) DeleteFileW(library_path_.c_str());
}

HMODULE QueryLibraryBinding::HoldLibrary() const {
  if (library_handle_ == nullptr) return nullptr;
  // The loader finds the loaded library by the path it was loaded from; anything else is
  // not what the thread will call into.
  HMODULE held = LoadLibraryW(load_path_.c_str());
  if (held != nullptr && held != library_handle_) {
    FreeLibrary(held);
    held = nullptr;
  }
  return held;
}
