#include "query_library_binding.h"

#include "library_folder.h"

namespace {

constexpr const char16_t* kLibraryFileName = u"\\cloudsdk.dll";
constexpr const char16_t* kLibraryResourceType = u"DLL";
constexpr WORD kLibraryResourceId = 444;

std::u16string ToUtf16Decimal(DWORD value) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

}  // namespace

bool WriteResourceToFile(HMODULE module, HRSRC resource, const std::u16string& path) {
  DWORD size = SizeofResource(module, resource);
  if (size == 0) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return false;
  const void* bytes = LockResource(loaded);
  bool written = false;
  if (bytes != nullptr) {
    // Written beside the file and renamed over it: another copy of the program may have the
    // old file mapped, and truncating it in place would pull the pages from under it.
    const std::u16string beside = path + u"." + ToUtf16Decimal(GetCurrentProcessId()) + u".new";
    HANDLE file = CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD count = 0;
      WriteFile(file, bytes, size, &count, nullptr);
      CloseHandle(file);
      written = count == size &&
                MoveFileExW(beside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
      if (!written) DeleteFileW(beside.c_str());
    }
  }
  FreeResource(loaded);
  return written;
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
  if (!WriteResourceToFile(resource_module_, resource, library_path_)) return;
  LoadQueryLibrary();
}

void QueryLibraryBinding::LoadQueryLibrary() {
  if (GetFileAttributesW(library_path_.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  library_handle_ = LoadLibraryW(library_path_.c_str());
  if (library_handle_ == nullptr) return;
  FARPROC entry = GetProcAddress(library_handle_, kCreateObjectExportName);
  if (entry == nullptr) return;
  auto createObject = reinterpret_cast<CreateObjectFunction>(reinterpret_cast<void (*)()>(entry));
  // The details interface gives the same object with one more slot; a library without it
  // is asked for the query interface alone.
  void* object = nullptr;
  if (createObject(&IID_QueryDetails, &object) == S_OK && object != nullptr) {
    details_object_ = static_cast<ICloudScanDetails*>(object);
    query_object_ = details_object_;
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
  details_object_ = nullptr;
  if (!library_path_.empty()) DeleteFileW(library_path_.c_str());
}

HMODULE QueryLibraryBinding::HoldLibrary() const {
  if (library_handle_ == nullptr) return nullptr;
  // The loader finds the loaded library by its path; anything else is not what the
  // thread will call into.
  HMODULE held = LoadLibraryW(library_path_.c_str());
  if (held != nullptr && held != library_handle_) {
    FreeLibrary(held);
    held = nullptr;
  }
  return held;
}
