#include "query_library_binding.h"

#include "library_folder.h"

namespace {

constexpr const char16_t* kLibraryFileName = u"\\cloudsdk.dll";
constexpr const char16_t* kLibraryResourceType = u"DLL";
constexpr WORD kLibraryResourceId = 444;

}  // namespace

bool WriteResourceToFile(HMODULE module, HRSRC resource, const std::u16string& path) {
  DWORD size = SizeofResource(module, resource);
  if (size == 0) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return false;
  const void* bytes = LockResource(loaded);
  bool written = false;
  if (bytes != nullptr) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD count = 0;
      WriteFile(file, bytes, size, &count, nullptr);
      CloseHandle(file);
      written = count == size;
    }
  }
  FreeResource(loaded);
  return written;
}

QueryLibraryBinding::QueryLibraryBinding(HMODULE resourceModule)
    : resourceModule_(resourceModule) {}

void QueryLibraryBinding::Bind() {
  // Without a folder there is no place for the file: the library stays unbound rather
  // than being written to and loaded from the file system's root.
  const std::optional<std::u16string> folder = QueryLibraryFolder();
  if (!folder) return;
  libraryPath_ = *folder + kLibraryFileName;

  HRSRC resource =
      FindResourceW(resourceModule_, MAKEINTRESOURCEW(kLibraryResourceId), kLibraryResourceType);
  if (resource == nullptr) return;
  if (!WriteResourceToFile(resourceModule_, resource, libraryPath_)) return;
  LoadQueryLibrary();
}

void QueryLibraryBinding::LoadQueryLibrary() {
  if (GetFileAttributesW(libraryPath_.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  libraryHandle_ = LoadLibraryW(libraryPath_.c_str());
  if (libraryHandle_ == nullptr) return;
  FARPROC entry = GetProcAddress(libraryHandle_, kCreateObjectExportName);
  if (entry == nullptr) return;
  auto createObject = reinterpret_cast<CreateObjectFunction>(reinterpret_cast<void (*)()>(entry));
  void* object = nullptr;
  createObject(&IID_QueryService, &object);
  queryObject_ = static_cast<ICloudScan*>(object);
}

void QueryLibraryBinding::UnloadAndDelete() {
  FreeLibrary(libraryHandle_);
  libraryHandle_ = nullptr;
  queryObject_ = nullptr;
  if (!libraryPath_.empty()) DeleteFileW(libraryPath_.c_str());
}

HMODULE QueryLibraryBinding::HoldLibrary() const {
  if (libraryHandle_ == nullptr) return nullptr;
  // The loader finds the loaded library by its path; anything else is not what the
  // thread will call into.
  HMODULE held = LoadLibraryW(libraryPath_.c_str());
  if (held != nullptr && held != libraryHandle_) {
    FreeLibrary(held);
    held = nullptr;
  }
  return held;
}
