#include "store/leak_sources.h"

#include <cstdio>
#include <memory>

#include "store/leak_index.h"
#include "store/md5_hasher.h"
#include "store/text_leak_list.h"

namespace checkpass::server {

DigestSet ReadTextLeakLists(const std::vector<std::string>& paths, const LoadControl& control,
                            SpareRoom spare) {
  // Every list is opened (and refused) before any is read, and the room for all their
  // entries is taken at once: growing the array list by list would copy it.
  std::vector<std::unique_ptr<TextLeakListFile>> files;
  std::uint64_t total_bytes = 0;
  std::size_t lines = 0;
  for (const std::string& path : paths) {
    files.push_back(std::make_unique<TextLeakListFile>(path));
    total_bytes += files.back()->size();
  }
  for (const auto& file : files) lines += file->CountLines(control);

  Md5Hasher hasher;
  LeakEntries entries;
  entries.Reserve(lines);
  if (control.progress != nullptr) control.progress->Begin("reading the lists", total_bytes);
  std::uint64_t bytes_done = 0;
  for (const auto& file : files) {
    const std::size_t before = entries.digests.size();
    file->Read(hasher, entries, control, bytes_done);
    if (entries.digests.size() == before) {
      std::fprintf(stderr, "checkpass-server: warning: %s holds no entries\n",
                   file->path().c_str());
    }
  }
  files.clear();
  return DigestSet::FromEntries(std::move(entries), spare, control);
}

LeakSet LoadLeakSources(const std::vector<std::string>& leak_lists,
                        const std::vector<std::string>& indexes, const LoadControl& control) {
  LeakSet leaks;
  if (!leak_lists.empty()) leaks.Add(ReadTextLeakLists(leak_lists, control));
  for (const std::string& path : indexes) {
    control.CheckStop();
    leaks.Add(LoadLeakIndex(path));
  }
  return leaks;
}

}  // namespace checkpass::server
