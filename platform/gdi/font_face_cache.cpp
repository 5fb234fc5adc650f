/*
 * Keeps chosen font faces in a tab-separated text file: a header, a configuration hash, then
 * folder and face lines that begin with stamps. Constructing the cache loads the file, and a
 * difference in header, configuration or font folder drops it whole, while a changed font file
 * drops just its own face. Store updates the map and rewrites the whole file through a rename.
 * Load and Save must agree on the order of fields.
 */
#include "gdi/font_face_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kernel/paths.h"

namespace platform::gdi {
namespace {

// Load compares this line exactly, so a change to the line layout needs a new text here, or older
// files would be parsed by the new rules.
constexpr const char* kHeader = "checkpass font faces 1";
constexpr std::streamsize kMaxFileBytes = std::streamsize{64} * 1024;

// A configuration folder's stamp: the folder's and each of its entries'.
void AddFolderStamp(const std::string& folder, std::string& stamp) {
  // Adding or removing an entry changes the folder's own stamp, but editing a file in place
  // changes only that file's, so both go in.
  stamp += folder + "=" + FileStamp(folder) + "\n";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  ::closedir(dir);
  // readdir promises no order; without the sort an unchanged folder could hash differently in
  // another run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = folder;
    path += '/';
    path += name;
    stamp += name;
    stamp += '=';
    stamp += FileStamp(path);
    stamp += '\n';
  }
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Everything fontconfig's choice depends on besides the fonts themselves: the variables it
// reads, its system and user configuration files, and the user font folders it would scan
// when they appear. Hashed, so that the file stays small.
std::string ConfigurationStamp() {
  std::string stamp;
  for (const char* name :
       {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG", "LC_ALL", "LC_CTYPE",
        "LANG", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    stamp += std::string(name) + "=" + Variable(name) + "\n";
  const std::string system =
      std::getenv("FONTCONFIG_PATH") ? Variable("FONTCONFIG_PATH") : std::string("/etc/fonts");
  const std::string file =
      std::getenv("FONTCONFIG_FILE") ? Variable("FONTCONFIG_FILE") : system + "/fonts.conf";
  std::vector<std::string> files = {file, system + "/local.conf"};
  std::vector<std::string> folders = {system + "/conf.d"};
  const std::string home = Variable("HOME");
  if (!home.empty()) {
    const std::string config = XdgBaseFolder("XDG_CONFIG_HOME", home, "/.config") + "/fontconfig";
    const std::string data = XdgBaseFolder("XDG_DATA_HOME", home, "/.local/share");
    // The two font folders are stamped like files, without listing their entries: one that is
    // missing gives "-", so its appearing later changes the hash.
    files.insert(files.end(), {config + "/fonts.conf", home + "/.fonts.conf", data + "/fonts",
                               home + "/.fonts"});
    folders.insert(folders.end(), {config + "/conf.d", home + "/.fonts.conf.d"});
  }
  for (const std::string& path : files) stamp += path + "=" + FileStamp(path) + "\n";
  for (const std::string& folder : folders) AddFolderStamp(folder, stamp);
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (unsigned char c : stamp) hash = (hash ^ c) * 0x100000001b3ULL;
  char text[17];
  // Padded to 16 digits, so the result is never empty, which Stamp relies on to tell that it has
  // been computed.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Splits a line at tabs.
std::vector<std::string> Fields(const std::string& line) {
  // Empty fields are kept: "a\t\tb" gives "a", "" and "b". An empty line gives one empty field, so
  // callers may read fields[0] unchecked.
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    // After the last tab, npos - start is a huge count, which substr cuts to the end of the line.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// A tab would shift the fields of a record and a line break would split it.
bool Storable(const std::string& text) {
  return text.find_first_of("\t\n\r") == std::string::npos;
}

}  // namespace

// A file changed at 5 s and 20 ns with 300 bytes gives "5.20.300". Any failure of stat gives "-",
// and a symbolic link is stamped by its target.
std::string FileStamp(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return "-";
  return std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "." +
         std::to_string(info.st_size);
}

bool ReplacePrivateFile(const std::string& file, const std::string& text) {
  const std::size_t slash = file.find_last_of('/');
  if (slash == std::string::npos || !MakePrivateFolders(file.substr(0, slash))) return false;
  // The process number keeps two running programs from writing the same temporary file; the shared
  // folder lets rename replace the target in one step.
  const std::string temporary = file + ".new" + std::to_string(::getpid());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // A short write counts as a failure, so a truncated text never replaces the old file.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close comes first so that the descriptor is released even after a failed write; rename runs
  // only when both succeeded.
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

FontFaceCache::FontFaceCache(std::string file) : file_(std::move(file)) {
  if (!file_.empty()) Load();
}

std::string FontFaceCache::DefaultFile() {
  const std::string home = Variable("HOME");
  if (home.empty() || home[0] != '/') return {};
  return XdgBaseFolder("XDG_CACHE_HOME", home, "/.cache") + "/checkpass/font-faces";
}

// The pointer stays valid across later Store calls, since map nodes don't move, but storing the
// same request changes the face it points to.
const FontFaceCache::Face* FontFaceCache::Find(const std::string& request) const {
  auto it = faces_.find(request);
  return it == faces_.end() ? nullptr : &it->second;
}

// Lines gather in local containers and move to the members at the end, so an early return leaves
// the cache empty rather than half filled.
void FontFaceCache::Load() {
  std::ifstream in(file_);
  if (!in) return;
  std::string text(static_cast<std::size_t>(kMaxFileBytes), '\0');
  in.read(text.data(), kMaxFileBytes);
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return;
  if (!std::getline(lines, line) || line != "config\t" + Stamp()) return;
  std::map<std::string, Face> faces;
  std::vector<std::string> folders;
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = Fields(line);
    if (fields[0] == "folder" && fields.size() == 3) {
      // A font added, removed or replaced changes its folder: every choice may differ.
      if (FileStamp(fields[2]) != fields[1]) return;
      folders.push_back(fields[2]);
    } else if (fields[0] == "face" && fields.size() == 6) {
      Face face{fields[3], std::atoi(fields[4].c_str()), fields[5]};
      // A repeated request keeps its last valid line.
      if (FileStamp(face.path) == fields[1] && face.index >= 0) faces[fields[2]] = face;
    }
  }
  faces_ = std::move(faces);
  font_folders_ = std::move(folders);
}

void FontFaceCache::Store(const std::string& request, const Face& face,
                          const std::vector<std::string>& font_folders) {
  // Text that can't be written leaves both the map and the file as they were.
  if (file_.empty() || !Storable(request) || !Storable(face.path) || !Storable(face.family)) return;
  faces_[request] = face;
  // The new list replaces the old one, since folder lines apply to the whole file and not to one
  // face.
  font_folders_.clear();
  for (const std::string& folder : font_folders)
    if (Storable(folder)) font_folders_.push_back(folder);
  Save();
}

const std::string& FontFaceCache::Stamp() {
  if (stamp_.empty()) stamp_ = ConfigurationStamp();
  return stamp_;
}

void FontFaceCache::Save() {
  std::string text = std::string(kHeader) + "\nconfig\t" + Stamp() + "\n";
  for (const std::string& folder : font_folders_)
    text += "folder\t" + FileStamp(folder) + "\t" + folder + "\n";
  for (const auto& [request, face] : faces_)
    text += "face\t" + FileStamp(face.path) + "\t" + request + "\t" + face.path + "\t" +
            std::to_string(face.index) + "\t" + face.family + "\n";
  // The result is ignored: after a failed write the faces in memory still serve this run.
  ReplacePrivateFile(file_, text);
}

}  // namespace platform::gdi
