// The resources one line of a resource list ("TYPE ID FILE") becomes, the way a resource
// compiler makes them: BITMAP is the .bmp without its 14-byte file header, ICON is an icon
// group (RT_GROUP_ICON) with one RT_ICON resource per image, MANIFEST is RT_MANIFEST, a
// number is an integer type and any other word a named type whose data is the whole file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace embed {

// A byte range of an input file.
struct FileRange {
  std::string path;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct Resource {
  std::string type_name;  // empty for an integer type
  std::uint16_t type_id = 0;
  std::string name;  // empty for an integer name
  std::uint16_t name_id = 0;
  std::optional<FileRange> file;     // data taken from a file
  std::vector<unsigned char> bytes;  // or data made here (icon group directories)
};

// Appends the resources of one list entry. next_icon_id numbers the RT_ICON images
// across the whole list. Returns an error message, empty on success.
std::string AddEntry(const std::string& type, const std::string& id, const std::string& path,
                     std::uint16_t& next_icon_id, std::vector<Resource>& out);

}  // namespace embed
