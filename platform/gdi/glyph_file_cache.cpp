/*
 * Keeps rendered glyphs in a text file of one header line and one line per glyph, so that a later
 * run can look them up instead of rendering them. The first Find or accepted Record reads the file
 * into a map; Record then adds glyphs and marks the file as outdated, and Flush rewrites it from
 * the map. Loading has to come before the first insertion, because a rewrite holds only what the
 * map holds. An empty path turns recording off, so Save is not reached without a file name.
 */
#include "gdi/glyph_file_cache.h"

#include <charconv>
#include <fstream>

#include "gdi/font_face_cache.h"

namespace platform::gdi {
namespace {

constexpr std::streamsize kMaxFileBytes = std::streamsize{1024} * 1024;
constexpr std::size_t kMaxGlyphs = 1024;
constexpr int kMaxGlyphSide = 256;
constexpr char kHex[] = "0123456789abcdef";

// Keys and the renderer name are written unescaped, so a tab or line break inside one would split
// its line in the wrong place.
bool Storable(const std::string& text) {
  return text.find_first_of("\t\n\r") == std::string::npos;
}

// Reads a decimal field of `line` from `at` up to the next tab (or the end); false when the
// field is not a number.
bool ReadInt(const std::string& line, std::size_t& at, int& value) {
  // A field that ended the line leaves `at` one past the end, so asking for a further field fails
  // here.
  if (at > line.size()) return false;
  const char* begin = line.data() + at;
  const char* end = line.data() + line.size();
  auto [next, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || (next != end && *next != '\t')) return false;
  at = static_cast<std::size_t>(next - line.data()) + 1;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A line "key \t width \t height \t left \t top \t advance \t coverage-in-hex"; false when
// it is malformed.
bool ParseLine(const std::string& line, std::string& key, Glyph& glyph) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string::npos || tab == 0) return false;
  key = line.substr(0, tab);
  std::size_t at = tab + 1;
  for (int* field : {&glyph.width, &glyph.height, &glyph.left, &glyph.top, &glyph.advance})
    if (!ReadInt(line, at, *field)) return false;
  // Bounding the sides before multiplying keeps a damaged line from asking for more than 256 * 256
  // = 65536 bytes.
  if (glyph.width < 0 || glyph.height < 0 || glyph.width > kMaxGlyphSide ||
      glyph.height > kMaxGlyphSide)
    return false;
  const std::size_t bytes = static_cast<std::size_t>(glyph.width) * glyph.height;
  // Two digits per coverage byte: a 2 by 1 glyph needs exactly 4. A glyph without pixels passes
  // with `at` equal to line.size(), since the tab after the advance is still there.
  if (at > line.size() || line.size() - at != bytes * 2) return false;
  glyph.coverage.resize(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    const int high = HexValue(line[at + 2 * i]);
    const int low = HexValue(line[at + 2 * i + 1]);
    if (high < 0 || low < 0) return false;
    glyph.coverage[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

void AppendLine(std::string& text, const std::string& key, const Glyph& glyph) {
  text += key;
  for (int field : {glyph.width, glyph.height, glyph.left, glyph.top, glyph.advance}) {
    text += '\t';
    text += std::to_string(field);
  }
  text += '\t';
  for (unsigned char value : glyph.coverage) {
    text += kHex[value >> 4];
    text += kHex[value & 15];
  }
  text += '\n';
}

}  // namespace

GlyphFileCache::GlyphFileCache(std::string file, const std::string& renderer)
    : file_(std::move(file)), header_("checkpass font glyphs 1\t" + renderer) {
  if (file_.empty() || !Storable(renderer)) {
    file_.clear();
    recording_ = false;
  }
}

// "/a/b/faces" gives "/a/b/font-glyphs"; a path without a slash gives an empty name, which makes a
// cache that keeps nothing.
std::string GlyphFileCache::FileBeside(const std::string& face_cache_file) {
  const std::size_t slash = face_cache_file.find_last_of('/');
  if (slash == std::string::npos) return {};
  return face_cache_file.substr(0, slash + 1) + "font-glyphs";
}

const Glyph* GlyphFileCache::Find(const std::string& key) {
  if (!loaded_) Load();
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  it->second.used = true;
  return &it->second.glyph;
}

void GlyphFileCache::Record(const std::string& key, const Glyph& glyph) {
  if (!recording_ || !Storable(key) || key.empty() || glyph.width > kMaxGlyphSide ||
      glyph.height > kMaxGlyphSide)
    return;
  if (!loaded_) Load();
  Entry& entry = entries_[key];
  entry.glyph = glyph;
  entry.used = true;
  gained_ = true;
}

void GlyphFileCache::Flush() {
  if (gained_) Save();
  gained_ = false;
}

void GlyphFileCache::Finish() {
  StopRecording();
  Flush();
}

void GlyphFileCache::Load() {
  loaded_ = true;
  if (file_.empty()) return;
  std::ifstream in(file_);
  if (!in) return;
  std::string line;
  // A file with another header counts as empty and is replaced whole at the next save.
  if (!std::getline(in, line) || line != header_) return;
  std::streamsize read = static_cast<std::streamsize>(line.size()) + 1;
  std::string key;
  while (read < kMaxFileBytes && entries_.size() < kMaxGlyphs && std::getline(in, line)) {
    read += static_cast<std::streamsize>(line.size()) + 1;
    Glyph glyph;
    // A malformed line is skipped and reading goes on; of two lines with the same key the later
    // one wins.
    if (ParseLine(line, key, glyph)) entries_[key].glyph = std::move(glyph);
  }
}

// Glyphs of this run first, then earlier ones while the file stays within its bounds.
void GlyphFileCache::Save() {
  std::string text = header_ + "\n";
  std::size_t kept = 0;
  for (bool used : {true, false})
    for (const auto& [key, entry] : entries_) {
      if (entry.used != used || kept == kMaxGlyphs) continue;
      std::string line;
      AppendLine(line, key, entry.glyph);
      // Skips this glyph without ending the loop: a shorter one further on may still fit.
      if (static_cast<std::streamsize>(text.size() + line.size()) > kMaxFileBytes) continue;
      text += line;
      ++kept;
    }
  ReplacePrivateFile(file_, text);
}

}  // namespace platform::gdi
