/*
 * Turns one list entry into resources, choosing the form by the type word. Icons are parsed and
 * split: each image becomes a resource of its own and a group directory built in memory refers to
 * them by number. For the other types only the header or size is looked at, and the result holds a
 * range of the input file instead of its bytes, so that file must still be there unchanged when
 * the range is read.
 */
#include "resource_inputs.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace embed {
namespace {

constexpr std::uint16_t kBitmap = 2, kIcon = 3, kRcData = 10, kGroupIcon = 14, kManifest = 24;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A decimal number 1..65535, or nothing.
std::optional<std::uint16_t> Number(const std::string& text) {
  // Five digits at most keep the sum far from overflow: "65535" passes, "65536" fails the range
  // check below, and "000001" is refused for its length.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

unsigned Le16(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8);
}

std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
  // The top byte is widened to unsigned first, because shifting a value of 128 or more by 24 would
  // not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

void Put16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

Resource Named(const std::string& id, std::uint16_t type_id, const std::string& type_name) {
  Resource r;
  r.type_id = type_id;
  r.type_name = type_name;
  // "101" becomes the integer name 101, while "0" or "LOGO" is outside what Number accepts and
  // stays a string name.
  if (auto number = Number(id))
    r.name_id = *number;
  else
    r.name = id;
  return r;
}

// On an error, images handled earlier stay in out and their numbers stay used, so the result
// counts only when the returned message is empty.
std::string AddIcon(const std::string& id, const std::string& path, std::uint16_t& next_icon_id,
                    std::vector<Resource>& out) {
  std::vector<unsigned char> file;
  if (!ReadFile(path, file)) return "cannot read " + path;
  if (file.size() < 6 || Le16(file, 0) != 0 || Le16(file, 2) != 1 || Le16(file, 4) == 0)
    return path + " is not an icon file";
  unsigned count = Le16(file, 4);
  // The directory is 6 bytes plus 16 per image, so three images need at least 54 bytes before any
  // entry is read.
  if (file.size() < 6 + 16ull * count) return path + ": icon directory cut short";

  Resource group = Named(id, kGroupIcon, "");
  Put16(group.bytes, 0);
  Put16(group.bytes, 1);
  Put16(group.bytes, count);
  for (unsigned i = 0; i < count; ++i) {
    std::size_t entry = 6 + 16 * i;
    std::uint32_t size = Le32(file, entry + 8), offset = Le32(file, entry + 12);
    // Subtracting instead of adding avoids a 32-bit wrap of offset + size: in a 1000-byte file,
    // offset 100 leaves room for at most 900.
    if (size == 0 || offset > file.size() || size > file.size() - offset)
      return path + ": icon image " + std::to_string(i) + " lies outside the file";
    // The counter wraps to 0 after 65535, and 0 marks a resource with a string name, so it cannot
    // number an image.
    if (next_icon_id == 0) return "too many icon images";
    unsigned planes = Le16(file, entry + 4), bits = Le16(file, entry + 6);
    // A directory may leave planes and depth 0; a DIB image states them itself.
    if ((planes == 0 || bits == 0) && size >= 16 && Le32(file, offset) >= 40) {
      planes = Le16(file, offset + 12);
      bits = Le16(file, offset + 14);
    }
    // Width, height, colour count and the reserved byte carry over unchanged. A group entry is 14
    // bytes, not 16: its last field is the image's 16-bit number in place of the 32-bit file
    // offset.
    group.bytes.insert(group.bytes.end(), file.begin() + static_cast<long>(entry),
                       file.begin() + static_cast<long>(entry) + 4);
    Put16(group.bytes, planes);
    Put16(group.bytes, bits);
    Put32(group.bytes, size);
    Put16(group.bytes, next_icon_id);

    Resource image;
    image.type_id = kIcon;
    image.name_id = next_icon_id++;
    image.file = FileRange{path, offset, size};
    out.push_back(std::move(image));
  }
  out.push_back(std::move(group));
  return {};
}

}  // namespace

std::string AddEntry(const std::string& type, const std::string& id, const std::string& path,
                     std::uint16_t& next_icon_id, std::vector<Resource>& out) {
  std::string keyword = Upper(type);
  if (keyword == "ICON") return AddIcon(id, path, next_icon_id, out);

  // Opened at the end so that tellg gives the size; a failed tellg is -1, which turns into a huge
  // value and is refused below.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return "cannot read " + path;
  auto size = static_cast<std::uint64_t>(file.tellg());
  if (size > 0x7FFFFFFF) return path + " is too large for a resource";

  Resource r;
  if (keyword == "BITMAP") {
    char header[2] = {};
    file.seekg(0);
    file.read(header, 2);
    // 14 bytes of file header plus 12 for the smallest bitmap header; a file too short to fill
    // header leaves zeros there and fails as well.
    if (size < 14 + 12 || header[0] != 'B' || header[1] != 'M')
      return path + " is not a bitmap file";
    r = Named(id, kBitmap, "");
    r.file = FileRange{path, 14, size - 14};
    out.push_back(std::move(r));
    return {};
  }
  if (keyword == "MANIFEST")
    r = Named(id, kManifest, "");
  else if (keyword == "RCDATA")
    r = Named(id, kRcData, "");
  else if (auto number = Number(type))
    r = Named(id, *number, "");
  else
    r = Named(id, 0, type);
  // type was passed on as written, so a named type keeps its case although keywords match in any
  // case.
  r.file = FileRange{path, 0, size};
  out.push_back(std::move(r));
  return {};
}

}  // namespace embed
