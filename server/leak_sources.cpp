/*
 * Combines the named text lists and index files into one LeakSet: the lists are hashed into a
 * single digest set, and each index is then added separately.
 */
#include "leak_sources.h"

#include "leak_index.h"
#include "md5_hasher.h"
#include "text_leak_list.h"

namespace checkpass::server {

DigestSet ReadTextLeakLists(const std::vector<std::string>& paths) {
  Md5Hasher hasher;
  LeakEntries entries;
  for (const std::string& path : paths) ReadTextLeakList(path, hasher, entries);
  return DigestSet::FromEntries(std::move(entries));
}

LeakSet LoadLeakSources(const std::vector<std::string>& leak_lists,
                        const std::vector<std::string>& indexes) {
  LeakSet leaks;
  // Without this check, naming no lists would still add an empty set.
  if (!leak_lists.empty()) leaks.Add(ReadTextLeakLists(leak_lists));
  for (const std::string& path : indexes) leaks.Add(LoadLeakIndex(path));
  return leaks;
}

}  // namespace checkpass::server
