// Fonts: LOGFONTW resolved through fontconfig to a chain of FreeType faces (the asked face
// first, then fallbacks for characters it lacks), at one pixel size, with a glyph cache.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <win32/gdi.h>

#include "gdi/font_face_cache.h"
#include "gdi/glyph_file_cache.h"

namespace platform::gdi {

struct FaceFile;

// A face of a font's chain. Fallback faces open the first time a character their character
// set holds is drawn: most fonts only ever draw from one or two of them.
struct ChainFace {
  FaceFile* file = nullptr;  // null until opened
  FT_Size size = nullptr;
  bool synth_bold = false;
  bool synth_italic = false;
  // Until opened: where the face is and what it holds (a reference; null: not known).
  std::string path;
  int index = 0;
  FcCharSet* charset = nullptr;
  bool unusable = false;  // it failed to open
  // A face for some characters only (Latin letters and digits, or general punctuation),
  // at its own em when that keeps the cell of the face it stands in for (0: the font's em).
  enum class Range { kAll, kLatin, kPunctuation };
  Range range = Range::kAll;
  int em_pixels = 0;
};

class FontLibrary;

struct RealizedFont {
  ~RealizedFont();
  FontLibrary* library = nullptr;  // opens the fallback faces
  std::vector<ChainFace> chain;    // never empty
  std::u16string face_name;        // the family of the first face
  int em_pixels = 0;
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int ave_char_width = 0;
  int max_char_width = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  bool antialias = true;
  int underline_offset = 1;  // below the baseline
  int line_thickness = 1;
  int strike_offset = 0;  // above the baseline
  int height() const { return ascent + descent; }
  // The glyph of a Unicode character from the first face that has it (the first face's
  // missing-glyph box when none does). Cached.
  const Glyph& GlyphFor(char32_t character);
  std::unordered_map<char32_t, Glyph> glyphs;
  bool sizes_released = false;  // the library closed: the FreeType sizes are gone
  // Realized from the face cache: the chain holds the first face only until a character
  // it lacks asks fontconfig for the rest.
  bool fallbacks_pending = false;
  std::string asked_face;  // UTF-8, as the LOGFONTW named it

 private:
  bool OpenFallback(ChainFace& entry);
};

class FontLibrary {
 public:
  // Faces fontconfig chose are remembered in `face_cache_file` (empty: nowhere). The
  // process's own library (`process_wide`) closes at exit and then also shuts fontconfig
  // down, which no other library may do while that one lives.
  explicit FontLibrary(const std::string& face_cache_file, bool process_wide = false);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Null only when no font at all can be found.
  std::shared_ptr<RealizedFont> Realize(const LOGFONTW& log);
  // Drops every cached glyph (fonts stay realized).
  void ClearGlyphCaches();
  // Releases FreeType and fontconfig for good (at process exit, so that leak checkers see
  // fontconfig's own allocations returned). Text functions fail afterwards.
  void Close();
  bool closed() const { return closed_; }
  // Whether fontconfig's configuration has been loaded (a realization the face cache could
  // not serve, or a fallback face, needs it).
  bool fontconfig_loaded() const { return config_ != nullptr; }
  // The face of a font file (opened once), with its FreeType size at `em` pixels and its
  // synthesised styles in `entry`; false when the file cannot be opened.
  bool OpenChainFace(ChainFace& entry, int em, int weight, bool italic);
  // Completes a font realized from the face cache with fontconfig's fallback faces.
  void ResolveFallbacks(RealizedFont& font);
  // The key of a glyph of a chain face in the glyph file cache, loaded with `load_flags`.
  std::string GlyphKey(const ChainFace& entry, FT_UInt index, FT_Int32 load_flags, bool antialias);
  GlyphFileCache& glyph_file_cache() { return glyph_file_cache_; }

 private:
  FaceFile* OpenFace(const std::string& path, int index);
  void AddRangeFace(RealizedFont& font, const char* family, ChainFace::Range range, int em);
  // Fontconfig's face of exactly that family, in entry's path and index; false when none.
  bool FindRangeFace(const char* family, int weight, bool italic, ChainFace& entry);
  FcConfig* Config();  // loaded on first use; null when fontconfig fails
  // Fontconfig's faces for a family, weight and slant, best first; null when none.
  FcFontSet* SortedFaces(const std::string& face, int weight, bool italic);
  // The chain of a sorted set: its faces from the first that opens (which is opened, its
  // family in `family`), at most eight.
  std::vector<ChainFace> ChainOf(FcFontSet* set, std::u16string* family);
  std::vector<std::string> FontFolders();
  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
  bool closed_ = false;
  bool process_wide_ = false;
  FontFaceCache face_cache_;
  GlyphFileCache glyph_file_cache_;
  std::map<std::string, std::unique_ptr<FaceFile>> faces_;
  std::map<std::string, std::shared_ptr<RealizedFont>> realized_;
};

// The realized font of the DC's selected font (a default font when that is stale).
struct DeviceContext;
RealizedFont* CurrentFont(DeviceContext& dc);

// Empties every glyph cache: benchmarks measure cold text drawing with it.
void ClearGlyphCaches();

}  // namespace platform::gdi
