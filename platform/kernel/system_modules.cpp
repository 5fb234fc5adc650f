/*
 * Maps module names to made-up handles and each module's export names to function addresses.
 * SystemExport objects fill the table through Add; afterwards Find turns a name into a handle, and
 * Lookup takes that handle with an export name. One mutex guards the map in each of these calls,
 * and modules are never removed.
 */
#include "kernel/system_modules.h"

#include "core/handle_table.h"
#include <platform/no_destructor.h>

namespace platform {
namespace {
// System module handles: 0x7E000000, 0x7E010000, ...
constexpr std::uintptr_t kFirstHandle = 0x7E000000;
constexpr std::uintptr_t kHandleStep = 0x10000;
}  // namespace

SystemModules& SystemModules::Get() {
  static platform::NoDestructor<SystemModules> registry;
  return *registry;
}

// Folds ASCII letters only. "USER32" becomes "user32.dll", while a name with a dot anywhere keeps
// its suffix.
std::u16string SystemModules::Key(std::u16string_view module) {
  std::u16string key(module);
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  if (key.find(u'.') == std::u16string::npos) key += u".dll";
  return key;
}

void SystemModules::Add(std::u16string_view module, std::string_view function, FARPROC address) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::u16string key = Key(module);
  auto it = modules_.find(key);
  if (it == modules_.end()) {
    // The handle comes from the number of modules so far: the third gets 0x7E020000. This stays
    // unique only as long as no entry is erased.
    auto handle = MakeHandle<HMODULE>(kFirstHandle + kHandleStep * modules_.size());
    it = modules_.emplace(key, Module{std::u16string(module), handle, {}}).first;
  }
  it->second.exports[std::string(function)] = address;
}

HMODULE SystemModules::Find(std::u16string_view module) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = modules_.find(Key(module));
  return it == modules_.end() ? nullptr : it->second.handle;
}

bool SystemModules::Owns(HMODULE module) const {
  // Name takes the mutex, which is not recursive, so it must not be held here.
  return !Name(module).empty();
}

std::u16string SystemModules::Name(HMODULE module) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [key, entry] : modules_)
    if (entry.handle == module) return entry.name;
  return {};
}

FARPROC SystemModules::Lookup(HMODULE module, std::string_view function) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [key, entry] : modules_) {
    if (entry.handle != module) continue;
    // Export names match by exact case, unlike module names. The map's transparent comparison
    // accepts the string_view without building a string.
    auto found = entry.exports.find(function);
    return found == entry.exports.end() ? nullptr : found->second;
  }
  return nullptr;
}

// The unused int keeps this constructor apart from the public template, which delegates to it.
SystemExport::SystemExport(const char16_t* module, const char* function, FARPROC address, int) {
  SystemModules::Get().Add(module, function, address);
}

}  // namespace platform
