// LoadLibraryW and its kin. System modules answer from the registry; "uxtheme.dll" is
// never there (theming is absent); every other name is a shared library opened with
// dlopen (RTLD_NOW | RTLD_LOCAL), first looked for in the folder of SetDllDirectoryW when
// the name is relative.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/handle_table.h"
#include "kernel/modules.h"
#include "kernel/paths.h"
#include "kernel/system_modules.h"
#include "kernel/unicode.h"
#include <platform/no_destructor.h>

namespace {

// Sorts each module handle into one of three kinds: the program, a system module owned by the
// registry, or a library in the table here. LoadLibraryW enters a library in both the table and
// by_dl, the lookups find it there, and FreeLibrary takes back one load at a time and drops both
// entries with the last. Both maps and the DLL folder are touched only under the one mutex. The
// program's value lies below the table's first one, 0x10000000, so the two cannot meet.
constexpr std::uintptr_t kProgramHandle = 0x00400000;

// One entry stands for one dlopen handle, however often it was loaded; references counts the loads
// not yet given back.
struct Library {
  void* dl = nullptr;
  std::string path;
  int references = 1;
};

// Loaded libraries and the DLL folder: one process-wide state under one lock.
class LoadedLibraries {
 public:
  std::mutex mutex;
  platform::HandleTable<Library> table{0x10000000, 0x10000};
  // Leads from a dlopen handle back to the table value, so that a repeated load gives the same
  // HMODULE. It must change together with the table.
  std::map<void*, std::uintptr_t> by_dl;
  // Empty while no folder is set; LoadLibraryW then skips that lookup.
  std::string dll_folder;
};

LoadedLibraries& Libraries() {
  static platform::NoDestructor<LoadedLibraries> libraries;
  return *libraries;
}

// stat follows links, so a link to a library file counts as a file.
bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FileName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folds only ASCII letters ('A' is 65, plus 32 gives 'a', 97); all other bytes, those of UTF-8
// sequences included, must be equal.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// A bare name may have been found by the loader's own search, so the real place is read from its
// link map. Links are resolved so that GetModuleHandleW can compare paths; the fallback serves
// when the map holds no name.
std::string LibraryPath(void* dl, const std::string& fallback) {
  link_map* map = nullptr;
  if (::dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && map->l_name[0]) {
    char resolved[PATH_MAX];
    if (::realpath(map->l_name, resolved)) return resolved;
    return map->l_name;
  }
  return fallback;
}

// Theming is absent: its library never loads, so callers take their classic paths.
bool IsThemeLibrary(LPCWSTR name) {
  return platform::SystemModules::Key(name) == u"uxtheme.dll";
}

HMODULE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Runs use(library) under the table's lock for a library that LoadLibraryW loaded; false
// with ERROR_INVALID_HANDLE when the handle names none.
template <typename Use>
bool WithLoadedLibrary(HMODULE module, Use use) {
  LoadedLibraries& libraries = Libraries();
  std::lock_guard<std::mutex> lock(libraries.mutex);
  Library* library = libraries.table.Find(platform::HandleValue(module));
  if (!library) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Runs with the mutex held: the callback must not call anything that locks it again, nor keep
  // the reference, since FreeLibrary may destroy the library afterwards.
  use(*library);
  return true;
}

}  // namespace

namespace platform {

HMODULE ProgramModule() {
  return MakeHandle<HMODULE>(kProgramHandle);
}

bool IsLoadedModule(HMODULE module) {
  if (SystemModules::Get().Owns(module)) return true;
  LoadedLibraries& libraries = Libraries();
  std::lock_guard<std::mutex> lock(libraries.mutex);
  return libraries.table.Find(HandleValue(module)) != nullptr;
}

}  // namespace platform

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::string name = platform::NativePath(lpLibFileName);
  bool relative = name.front() != '/';
  // Only a bare name can mean the theme library or a system module; a name with a folder in it
  // goes straight to dlopen.
  if (name.find('/') == std::string::npos) {
    if (IsThemeLibrary(lpLibFileName)) return Fail(ERROR_MOD_NOT_FOUND);
    if (HMODULE system = platform::SystemModules::Get().Find(lpLibFileName)) return system;
  }

  LoadedLibraries& libraries = Libraries();
  // Held from dlopen until both maps are updated, so that two threads loading the same library
  // cannot each make an entry for it.
  std::lock_guard<std::mutex> lock(libraries.mutex);
  // With the folder "/opt/x", "a.so" becomes "/opt/x/a.so" if that file exists. Otherwise
  // "sub/a.so" becomes "./sub/a.so", while a bare "a.so" is left to the loader's search.
  std::string candidate = name;
  if (relative && !libraries.dll_folder.empty() && IsFile(libraries.dll_folder + "/" + name))
    candidate = libraries.dll_folder + "/" + name;
  else if (relative && name.find('/') != std::string::npos)
    candidate = "./" + name;  // a relative path names a file, not a search
  // RTLD_NOW makes an unresolved symbol fail here and not at some later call; RTLD_LOCAL keeps the
  // library's symbols from satisfying those of libraries loaded later.
  void* dl = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A file that is there but does not load is reported differently from one that is not found.
  if (!dl) return Fail(IsFile(candidate) ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);

  // dlopen returns the same pointer for a library that is already open, which is how a repeated
  // load is recognised.
  auto known = libraries.by_dl.find(dl);
  if (known != libraries.by_dl.end()) {
    // Each LoadLibraryW holds one dlopen reference; FreeLibrary gives one back.
    libraries.table.Find(known->second)->references += 1;
    return platform::MakeHandle<HMODULE>(known->second);
  }
  auto library = std::make_unique<Library>();
  library->dl = dl;
  library->path = LibraryPath(dl, candidate);
  std::uintptr_t value = libraries.table.Add(std::move(library));
  libraries.by_dl[dl] = value;
  SetLastError(ERROR_SUCCESS);
  return platform::MakeHandle<HMODULE>(value);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // An ordinal is a small number in place of a pointer, so this must be tested before the name is
  // read as a string.
  if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
    // Exports by ordinal do not exist here.
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* address = nullptr;
  if (hModule == platform::ProgramModule()) {
    // Searches the program and the libraries in global scope; those loaded here are RTLD_LOCAL and
    // need their own handle.
    address = ::dlsym(RTLD_DEFAULT, lpProcName);
  } else if (platform::SystemModules::Get().Owns(hModule)) {
    FARPROC function = platform::SystemModules::Get().Lookup(hModule, lpProcName);
    if (!function) SetLastError(ERROR_PROC_NOT_FOUND);
    return function;
  } else if (!WithLoadedLibrary(hModule, [&](const Library& library) {
               address = ::dlsym(library.dl, lpProcName);
             })) {
    // WithLoadedLibrary has already set ERROR_INVALID_HANDLE, which must not be replaced by
    // ERROR_PROC_NOT_FOUND.
    return nullptr;
  }
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

// The program and system modules are not counted, so freeing them succeeds and changes nothing.
BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  if (hLibModule == platform::ProgramModule() || platform::SystemModules::Get().Owns(hLibModule))
    return TRUE;
  LoadedLibraries& libraries = Libraries();
  std::lock_guard<std::mutex> lock(libraries.mutex);
  std::uintptr_t value = platform::HandleValue(hLibModule);
  Library* library = libraries.table.Find(value);
  if (!library) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Copied out first, because removing the entry destroys the Library, and dlclose still needs the
  // pointer.
  void* dl = library->dl;
  // After two loads the first call leaves 1 and the handle stays valid; the second reaches 0 and
  // drops both entries. dlclose runs each time, matching the dlopen of each load.
  if (--library->references == 0) {
    libraries.by_dl.erase(dl);
    libraries.table.Remove(value);
  }
  ::dlclose(dl);
  return TRUE;
}

// Finds a module without adding a reference, so the result must not be paired with a FreeLibrary
// of its own.
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) return platform::ProgramModule();
  if (IsThemeLibrary(lpModuleName)) return Fail(ERROR_MOD_NOT_FOUND);
  if (HMODULE system = platform::SystemModules::Get().Find(lpModuleName)) return system;
  std::string name = platform::NativePath(lpModuleName);
  bool by_path = name.find('/') != std::string::npos;
  LoadedLibraries& libraries = Libraries();
  std::lock_guard<std::mutex> lock(libraries.mutex);
  HMODULE found = nullptr;
  libraries.table.ForEach([&](std::uintptr_t value, Library* library) {
    // The visit goes on after a match, so this keeps the first one.
    if (found) return;
    char resolved[PATH_MAX];
    // A path is compared as given and then with links resolved, as stored paths usually are. A
    // bare name is compared with the last part only: "LIBA.so" finds "/usr/lib/liba.so".
    bool match = by_path ? (library->path == name ||
                            (::realpath(name.c_str(), resolved) && library->path == resolved))
                         : SameNameIgnoringCase(FileName(library->path), name);
    if (match) found = platform::MakeHandle<HMODULE>(value);
  });
  if (!found) SetLastError(ERROR_MOD_NOT_FOUND);
  return found;
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  std::u16string path;
  if (!hModule || hModule == platform::ProgramModule()) {
    // As long as the system makes it: the buffer grows until the whole link fits.
    std::string buffer(PATH_MAX, '\0');
    ssize_t length = 0;
    // readlink neither terminates the text nor reports a cut, so a full buffer is the only sign
    // that more may follow. It doubles up to 1 MiB; if still full then, the call fails.
    while ((length = ::readlink("/proc/self/exe", buffer.data(), buffer.size())) > 0 &&
           static_cast<std::size_t>(length) == buffer.size() && buffer.size() < (1u << 20))
      buffer.resize(buffer.size() * 2);
    if (length <= 0 || static_cast<std::size_t>(length) == buffer.size()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
    path = platform::WidePath(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
  } else if (platform::SystemModules::Get().Owns(hModule)) {
    path = platform::SystemModules::Get().Name(hModule);
  } else if (!WithLoadedLibrary(hModule, [&](const Library& library) {
               path = platform::WidePath(library.path);
             })) {
    return 0;
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A path of 10 units needs nSize 11. With 8, 7 units and the terminator are stored and 8 is
  // returned, so a result equal to nSize means a cut path.
  if (path.size() + 1 > nSize) {
    // Cut and terminated, as Windows does.
    path.resize(nSize - 1);
    platform::CopyToBuffer(path, lpFilename, nSize);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  platform::CopyToBuffer(path, lpFilename, nSize);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

// Replaces the folder for later loads; libraries already loaded stay as they are. Trailing slashes
// go because LoadLibraryW adds its own, but a lone "/" is kept, as an empty string would mean no
// folder.
BOOL WINAPI SetDllDirectoryW(LPCWSTR lpPathName) {
  LoadedLibraries& libraries = Libraries();
  std::lock_guard<std::mutex> lock(libraries.mutex);
  std::string folder = platform::NativePath(lpPathName);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  libraries.dll_folder = folder;
  return TRUE;
}
