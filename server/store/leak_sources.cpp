/*
 * Turns the text lists and index files named by the caller into one LeakSet. Text lists are read
 * into memory in separate passes: one for MD5, which becomes a DigestSet, and one for each further
 * kind, which becomes a HashTable. Indexes are then mapped in behind them. The default kind is
 * chosen last, because it depends on which kinds the gathered sources hold.
 */
#include "store/leak_sources.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include "store/hash_sources.h"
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
  // Counts the lists of SHA-1 hashes too, though the loop below skips them, so the room taken can
  // exceed the entries read.
  for (const auto& file : files) lines += file->CountLines(control);

  Md5Hasher hasher;
  LeakEntries entries;
  entries.Reserve(lines);
  if (control.progress != nullptr) control.progress->Begin("reading the lists", total_bytes);
  std::uint64_t bytes_done = 0;
  for (const auto& file : files) {
    if (file->sha1_hashes()) continue;  // no MD5 digests: read by ReadTextListTables
    // Comparing the size before and after shows whether this list added anything, as all lists
    // share one array.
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

std::vector<HashTable> ReadTextListTables(const std::vector<std::string>& paths,
                                          const LoadControl& control) {
  bool passwords = false;
  // The |= does not short-circuit, so every list is opened here, before any is hashed.
  for (const std::string& path : paths) passwords |= !TextLeakListFile(path).sha1_hashes();
  std::vector<HashTable> tables;
  for (const DigestKind kind : {DigestKind::kSha1, DigestKind::kNtlm}) {
    // A password cannot be had back from its SHA-1 hash, so lists of hashes alone give no NTLM
    // table.
    if (kind == DigestKind::kNtlm && !passwords) continue;
    MemoryTableStorage storage;
    // In memory as the MD5 digests are: no bound, no runs.
    HashSorter sorter(kind, storage, {std::numeric_limits<std::uint64_t>::max()}, control);
    for (const std::string& path : paths) {
      SourceTally tally;
      ReadHashSource(path, kind, sorter, control, tally, ListRule::kTextList);
    }
    tables.push_back(sorter.Finish()->Open());
  }
  return tables;
}

namespace {

// Returns the named kind if some source holds it. Otherwise NTLM alone gives NTLM, SHA-1 with NTLM
// gives SHA-1, MD5 with anything gives MD5, and no source at all gives MD5.
DigestKind ChooseDefaultKind(const LeakSet& leaks, std::optional<DigestKind> named) {
  if (named) {
    if (!leaks.Holds(*named)) {
      throw SourceError("--default-mode " + std::string(DigestKindName(*named)) +
                        " names a kind that no list or index holds");
    }
    return *named;
  }
  std::size_t held = 0;
  // Ends as the last kind found held, so it means something only when held is 1.
  DigestKind only = DigestKind::kMd5;
  for (const DigestKind kind : kAllDigestKinds) {
    if (leaks.Holds(kind)) {
      ++held;
      only = kind;
    }
  }
  if (held == 1) return only;
  return leaks.Holds(DigestKind::kMd5) || held == 0 ? DigestKind::kMd5 : DigestKind::kSha1;
}

}  // namespace

LeakSet LoadLeakSources(const std::vector<std::string>& leak_lists,
                        const std::vector<std::string>& indexes, const LoadControl& control,
                        std::optional<DigestKind> default_kind) {
  LeakSet leaks;
  if (!leak_lists.empty()) {
    const bool passwords = std::any_of(leak_lists.begin(), leak_lists.end(), [](const auto& path) {
      return !TextLeakListFile(path).sha1_hashes();
    });
    // Lists of SHA-1 hashes alone hold no MD5 digest: the service then holds no MD5.
    if (passwords) leaks.Add(ReadTextLeakLists(leak_lists, control));
    for (HashTable& table : ReadTextListTables(leak_lists, control)) leaks.Add(std::move(table));
  }
  for (const std::string& path : indexes) {
    // AddLeakIndex is not given control, so a stop takes effect between indexes.
    control.CheckStop();
    AddLeakIndex(path, leaks);
  }
  // Needs every source in place: Holds looks only at what has been added so far.
  leaks.set_default_kind(ChooseDefaultKind(leaks, default_kind));
  return leaks;
}

}  // namespace checkpass::server
