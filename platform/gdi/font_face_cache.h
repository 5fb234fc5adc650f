// The faces fontconfig chose for the fonts a program asked for, kept between runs in a small
// per-user file, so that a start-up whose fonts are all known opens them with FreeType alone
// and leaves fontconfig's configuration unparsed. The file holds a stamp of what fontconfig
// would read (its configuration files, the font folders, the environment that steers it) and
// counts only while that stamp still holds; each face also carries its file's stamp.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform::gdi {

// What a later run compares to see that a file or folder is unchanged: its change time and
// size, or "-" when it is missing.
std::string FileStamp(const std::string& path);
// Writes `text` as the private file `file` (its folders made private when missing): to a
// file beside it, renamed over it, so that a reader sees the old file or the new one, never
// a part. False when it could not.
bool ReplacePrivateFile(const std::string& file, const std::string& text);

class FontFaceCache {
 public:
  struct Face {
    std::string path;
    int index = 0;
    std::string family;  // UTF-8, as fontconfig names it
  };

  // Reads `file` (empty: a cache that keeps nothing) when its stamps still hold.
  explicit FontFaceCache(std::string file);
  // $XDG_CACHE_HOME/checkpass/font-faces (default ~/.cache); empty without a home.
  static std::string DefaultFile();

  // The face recorded for a request (a family, weight and slant), or null.
  const Face* Find(const std::string& request) const;
  // Records the face fontconfig chose and writes the file; `font_folders` are the folders
  // fontconfig read its fonts from.
  void Store(const std::string& request, const Face& face,
             const std::vector<std::string>& font_folders);

 private:
  void Load();
  void Save();
  // The configuration's stamp, taken once: a run sees one configuration.
  const std::string& Stamp();
  std::string file_;
  std::string stamp_;
  std::map<std::string, Face> faces_;
  std::vector<std::string> font_folders_;
};

}  // namespace platform::gdi
