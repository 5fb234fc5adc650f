// FindResourceW and its kin over the resources compiled into the program. Names and types
// are integers or strings; strings compare without case, and "#123" stands for 123.
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <win32/kernel.h>

#include "core/handle_table.h"
#include "kernel/embedded_resources.h"
#include "kernel/modules.h"

namespace {

// HRSRC values: 0x00A00010, 0x00A00020, ... for the resources in registration order.
constexpr std::uintptr_t kFirstResource = 0x00A00010;
constexpr std::uintptr_t kResourceStep = 0x10;

struct ResourceKey {
  std::u16string text;  // upper case; empty for an integer
  std::uint16_t id = 0;

  bool operator==(const ResourceKey&) const = default;
};

char16_t Upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

ResourceKey KeyOfText(const char16_t* text) {
  ResourceKey key;
  if (text[0] == u'#' && text[1]) {
    unsigned value = 0;
    bool digits = true;
    for (const char16_t* p = text + 1; *p && digits; ++p) {
      digits = *p >= u'0' && *p <= u'9';
      value = value * 10u + static_cast<unsigned>(*p - u'0');
      if (value > 0xFFFF) digits = false;
    }
    if (digits) {
      key.id = static_cast<std::uint16_t>(value);
      return key;
    }
  }
  for (const char16_t* p = text; *p; ++p) key.text += Upper(*p);
  return key;
}

ResourceKey KeyOfArgument(LPCWSTR argument) {
  if (IS_INTRESOURCE(argument)) {
    ResourceKey key;
    key.id = static_cast<std::uint16_t>(reinterpret_cast<ULONG_PTR>(argument));
    return key;
  }
  return KeyOfText(argument);
}

struct Entry {
  ResourceKey type;
  ResourceKey name;
  const unsigned char* data;
  std::size_t size;
};

class ResourceTable {
 public:
  // Returns the index of the first one added.
  std::size_t Add(const platform::EmbeddedResource* resources, std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t first = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      const platform::EmbeddedResource& r = resources[i];
      Entry entry;
      entry.type = r.type_name ? KeyOfText(r.type_name) : ResourceKey{u"", r.type_id};
      entry.name = r.name ? KeyOfText(r.name) : ResourceKey{u"", r.name_id};
      entry.data = r.data;
      entry.size = r.size;
      entries_.push_back(entry);
    }
    return first;
  }

  // Removes the entries from first on, which are the last ones.
  void RemoveFrom(std::size_t first) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (first < entries_.size()) entries_.resize(first);
  }

  // The index of the resource; sets the Win32 error when there is none.
  std::optional<std::size_t> Find(const ResourceKey& type, const ResourceKey& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    bool type_seen = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!(entries_[i].type == type)) continue;
      type_seen = true;
      if (entries_[i].name == name) return i;
    }
    SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }

  // The resource whose data starts at `data`, or null.
  const Entry* WithData(const void* data) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_)
      if (entry.data == data) return &entry;
    return nullptr;
  }

  const Entry* At(HRSRC resource) const {
    std::uintptr_t value = platform::HandleValue(resource);
    std::lock_guard<std::mutex> lock(mutex_);
    if (value < kFirstResource || (value - kFirstResource) % kResourceStep != 0) return nullptr;
    std::size_t index = (value - kFirstResource) / kResourceStep;
    return index < entries_.size() ? &entries_[index] : nullptr;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

ResourceTable& Table() {
  static ResourceTable* table = new ResourceTable;  // outlives every static destructor
  return *table;
}

// Resources belong to the program; other modules have none.
bool CheckModule(HMODULE module) {
  if (platform::IsProgramModule(module)) return true;
  SetLastError(platform::IsLoadedModule(module) ? ERROR_RESOURCE_DATA_NOT_FOUND
                                                : ERROR_INVALID_HANDLE);
  return false;
}

const Entry* CheckedEntry(HMODULE module, HRSRC resource) {
  if (!CheckModule(module)) return nullptr;
  const Entry* entry = Table().At(resource);
  if (!entry) SetLastError(ERROR_INVALID_HANDLE);
  return entry;
}

}  // namespace

namespace platform {

EmbeddedResourceRegistration::EmbeddedResourceRegistration(const EmbeddedResource* resources,
                                                           std::size_t count) {
  Table().Add(resources, count);
}

ScopedResourceRegistration::ScopedResourceRegistration(const EmbeddedResource* resources,
                                                       std::size_t count)
    : first_(Table().Add(resources, count)) {}

ScopedResourceRegistration::~ScopedResourceRegistration() {
  Table().RemoveFrom(first_);
}

}  // namespace platform

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  if (!CheckModule(hModule)) return nullptr;
  if (!lpName || !lpType) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::optional<std::size_t> index = Table().Find(KeyOfArgument(lpType), KeyOfArgument(lpName));
  if (!index) return nullptr;
  return platform::MakeHandle<HRSRC>(kFirstResource + *index * kResourceStep);
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  const Entry* entry = CheckedEntry(hModule, hResInfo);
  if (!entry) return nullptr;
  // As on Windows, the loaded resource is its read-only data.
  return const_cast<unsigned char*>(entry->data);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) {
  return hResData;
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  const Entry* entry = CheckedEntry(hModule, hResInfo);
  return entry ? static_cast<DWORD>(entry->size) : 0;
}

// The data stays readable, as on Windows; the pages it fills wholly are handed back to
// the system, which reads them from the program file again if they are touched. A large
// resource used once (the query library, written out at start) then costs no memory.
BOOL WINAPI FreeResource(HGLOBAL hResData) {
  const Entry* entry = hResData ? Table().WithData(hResData) : nullptr;
  if (!entry) return FALSE;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(entry->data);
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t end = (begin + entry->size) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_PAGEOUT);
  return FALSE;
}
