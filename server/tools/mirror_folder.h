// The folder a mirror keeps: one file a range, XXXXX.txt (five upper-case hexadecimal
// digits) holding that range's lines as the service sent them, and the entity tags of the
// files in .etags, whose name starts with a dot so that readers of the ranges pass over it.
//
// A range's file is replaced whole: written beside it under a dot name, synced and renamed
// over it, so a reader sees the old file or the new one, never a part. The tags are written
// the same way, after the folder itself was synced, so a tag never names a file that a crash
// took back.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/digest_set.h"

namespace checkpass::server {

class MirrorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MirrorFolder {
 public:
  // Makes the folder when it is missing and reads the tags it keeps; throws MirrorError.
  explicit MirrorFolder(std::string path);

  const std::string& path() const { return path_; }
  // "0A1B2.txt"
  static std::string RangeFileName(std::uint32_t range);

  // The tag of the range's file; empty when none is kept or the file is gone (a tag alone
  // must not make a missing file look unchanged).
  std::string TagFor(std::uint32_t range) const;
  // Replaces the range's file by body and keeps tag (empty: none); throws MirrorError.
  void Replace(std::uint32_t range, std::string_view body, std::string_view tag);
  // A new tag for a file that did not change.
  void KeepTag(std::uint32_t range, std::string_view tag);
  // Syncs the folder, then writes the tags when they changed; throws MirrorError.
  void SaveTags();

  // A tag worth keeping: 1 to 256 visible ASCII characters or spaces, so that it can only
  // ever go back as the value of one header.
  static bool IsUsableTag(std::string_view tag);

 private:
  void ReadTags();
  std::string_view Tag(std::uint32_t range) const;
  // Keeps tag (empty: none) for the range; true when that changed what was kept.
  bool SetTag(std::uint32_t range, std::string_view tag);

  std::string path_;
  // The tags one after another, with where each range's starts and how long it is (0: none):
  // a million ranges' tags in about 25 MB rather than a string object each.
  std::string tag_bytes_;
  std::vector<std::uint32_t> tag_start_;
  std::vector<std::uint16_t> tag_length_;
  bool tags_changed_ = false;
};

}  // namespace checkpass::server
