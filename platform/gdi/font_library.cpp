#include "gdi/font_library.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H

#include "gdi/font_file_stream.h"
#include "gdi/fontconfig_functions.h"
#include "gdi/objects.h"
#include "gdi/utf16.h"
#include "kernel/unicode.h"

namespace platform::gdi {

struct FaceFile {
  std::string path;
  int index = 0;
  // The file's stamp, taken when a glyph key first needs it.
  std::string stamp;
  std::unique_ptr<FontFileStream> file;  // outlives the face
  FT_Face face = nullptr;
  FcCharSet* charset = nullptr;
  ~FaceFile() {
    DestroyCharSet(charset);
    if (face) FT_Done_Face(face);
  }
};

namespace {

// The cell of a Windows face as its designers set it, in font units: a stand-in takes the
// same room, so that text laid out for the face fits where it was meant to.
struct FaceCell {
  int ascent;
  int descent;
  int units_per_em;
};
// 宋体 (SimSun) and 新宋体: ascent + descent is one em, 10 + 2 pixels at 12.
constexpr FaceCell kSongCell{220, 36, 256};

// Windows face names this program may ask for, and installed families that stand in, the
// closest first. For 宋体 a Song (Ming) face, whose embedded 12-pixel strikes fit the cell
// like the original's, before a sans face.
struct FaceAlias {
  const char* windows_name;
  const char* families[3];
  const FaceCell* cell;  // null: the stand-in's own metrics
  // Latin text from this monospaced family instead, scaled to the half-width cell, and
  // general punctuation from the second one at the font's em: the Song stand-ins draw l, 1
  // and I (and 0 and O) alike, and centre their ellipsis as in Chinese text.
  const char* latin_family = nullptr;
  const char* punctuation_family = nullptr;
};

constexpr const char* kSongLatinFamily = "DejaVu Sans Mono";
constexpr const char* kSongPunctuationFamily = "DejaVu Sans";
constexpr FaceAlias kAliases[] = {
    {"tahoma", {"DejaVu Sans"}, nullptr},
    {"ms shell dlg", {"DejaVu Sans"}, nullptr},
    {"ms shell dlg 2", {"DejaVu Sans"}, nullptr},
    {"ms sans serif", {"DejaVu Sans"}, nullptr},
    {"microsoft sans serif", {"DejaVu Sans"}, nullptr},
    {"segoe ui", {"DejaVu Sans"}, nullptr},
    {"arial", {"DejaVu Sans"}, nullptr},
    {"verdana", {"DejaVu Sans"}, nullptr},
    {"system", {"DejaVu Sans"}, nullptr},
    {"times new roman", {"DejaVu Serif"}, nullptr},
    {"courier", {"DejaVu Sans Mono"}, nullptr},
    {"courier new", {"DejaVu Sans Mono"}, nullptr},
    {"consolas", {"DejaVu Sans Mono"}, nullptr},
    {"fixedsys", {"DejaVu Sans Mono"}, nullptr},
    {"terminal", {"DejaVu Sans Mono"}, nullptr},
    {"simsun",
     {"AR PL UMing CN", "WenQuanYi Bitmap Song", "WenQuanYi Zen Hei"},
     &kSongCell,
     kSongLatinFamily,
     kSongPunctuationFamily},
    {"宋体",
     {"AR PL UMing CN", "WenQuanYi Bitmap Song", "WenQuanYi Zen Hei"},
     &kSongCell,
     kSongLatinFamily,
     kSongPunctuationFamily},
    {"nsimsun",
     {"AR PL UMing CN", "WenQuanYi Bitmap Song", "WenQuanYi Zen Hei"},
     &kSongCell,
     kSongLatinFamily,
     kSongPunctuationFamily},
    {"新宋体",
     {"AR PL UMing CN", "WenQuanYi Bitmap Song", "WenQuanYi Zen Hei"},
     &kSongCell,
     kSongLatinFamily,
     kSongPunctuationFamily},
    {"simhei", {"WenQuanYi Zen Hei"}, nullptr},
    {"黑体", {"WenQuanYi Zen Hei"}, nullptr},
    {"microsoft yahei", {"WenQuanYi Zen Hei"}, nullptr},
    {"微软雅黑", {"WenQuanYi Zen Hei"}, nullptr},
};

// Changes ASCII letters only and ignores the locale, so the UTF-8 bytes of a name such as 宋体 pass
// through intact.
std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

int Round(double value) {
  return static_cast<int>(std::lround(value));
}

// The range of a face that draws only some characters: Basic Latin, Latin-1, Latin
// Extended-A and B; General Punctuation (dashes, quotes, the ellipsis).
ChainFace::Range RangeOf(char32_t c) {
  if (c >= 0x20 && c < 0x250) return ChainFace::Range::kLatin;
  if (c >= 0x2000 && c < 0x2070) return ChainFace::Range::kPunctuation;
  return ChainFace::Range::kAll;
}

const FaceAlias* AliasOf(const std::string& face) {
  const std::string lower = LowerAscii(face);
  const FaceAlias* alias = nullptr;
  for (const FaceAlias& candidate : kAliases)
    if (lower == candidate.windows_name) alias = &candidate;
  return alias;
}

// The rasteriser's name in the glyph file cache: FreeType's version and the properties its
// environment sets, which change how glyphs are hinted.
std::string RendererOf(FT_Library library) {
  FT_Int major = 0;
  FT_Int minor = 0;
  FT_Int patch = 0;
  if (library) FT_Library_Version(library, &major, &minor, &patch);
  const char* properties = std::getenv("FREETYPE_PROPERTIES");
  return "freetype " + std::to_string(major) + "." + std::to_string(minor) + "." +
         std::to_string(patch) + " " + (properties ? properties : "");
}

// The process's own library, which ends its start-up glyph recording on the thread that
// made it (the one that draws).
std::atomic<FontLibrary*> process_library{nullptr};
std::atomic<bool> startup_glyphs_ended{false};
std::thread::id process_library_thread;

// The process's library on the thread that draws with it; null elsewhere and once start-up
// recording ended and its glyphs were written.
FontLibrary* StartupLibrary() {
  if (startup_glyphs_ended.load(std::memory_order_relaxed)) return nullptr;
  FontLibrary* library = process_library.load();
  return library && std::this_thread::get_id() == process_library_thread ? library : nullptr;
}

}  // namespace

void FlushStartupGlyphs() {
  FontLibrary* library = StartupLibrary();
  if (!library) return;
  GlyphFileCache& cache = library->glyph_file_cache();
  cache.Flush();
  if (!cache.recording()) startup_glyphs_ended = true;
}

void EndStartupGlyphs() {
  if (FontLibrary* library = StartupLibrary()) library->glyph_file_cache().StopRecording();
}

// std::atexit passes no argument, so the handler reaches the library through the global tables.
static void CloseFontsAtExit() {
  GdiTables::Get().Fonts().Close();
}

FontLibrary::FontLibrary(const std::string& face_cache_file, bool process_wide)
    : process_wide_(process_wide), face_cache_(face_cache_file), glyph_file_cache_("", "") {
  FT_Init_FreeType(&library_);
  glyph_file_cache_ =
      GlyphFileCache(GlyphFileCache::FileBeside(face_cache_file), RendererOf(library_));
  if (process_wide_) {
    std::atexit(CloseFontsAtExit);
    process_library_thread = std::this_thread::get_id();
    process_library = this;
  }
}

FcConfig* FontLibrary::Config() {
  if (config_ || closed_) return config_;
  if (const FontconfigFunctions* fontconfig = Fontconfig())
    config_ = fontconfig->FcInitLoadConfigAndFonts();
  return config_;
}

std::vector<std::string> FontLibrary::FontFolders() {
  std::vector<std::string> folders;
  if (!Config()) return folders;
  const FontconfigFunctions& fontconfig = *Fontconfig();
  FcStrList* list = fontconfig.FcConfigGetFontDirs(config_);
  if (!list) return folders;
  while (FcChar8* folder = fontconfig.FcStrListNext(list))
    folders.emplace_back(reinterpret_cast<const char*>(folder));
  fontconfig.FcStrListDone(list);
  return folders;
}

FontLibrary::~FontLibrary() {
  Close();
}

void FontLibrary::Close() {
  if (closed_) return;
  closed_ = true;
  if (process_wide_) process_library = nullptr;
  glyph_file_cache_.Finish();
  for (auto& [key, font] : realized_) {
    font->glyphs.clear();
    font->sizes_released = true;
    for (ChainFace& entry : font->chain) {
      DestroyCharSet(entry.charset);
      entry.charset = nullptr;
      if (!entry.file) entry.unusable = true;
    }
  }
  realized_.clear();
  faces_.clear();  // FT_Done_Face also frees the sizes fonts still refer to
  if (config_) Fontconfig()->FcConfigDestroy(config_);
  if (config_ && process_wide_) Fontconfig()->FcFini();
  config_ = nullptr;
  if (library_) FT_Done_FreeType(library_);
  library_ = nullptr;
}

FaceFile* FontLibrary::OpenFace(const std::string& path, int index) {
  std::string key = path;
  key += '#';
  key += std::to_string(index);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  auto file = std::make_unique<FaceFile>();
  file->path = path;
  file->index = index;
  file->file = FontFileStream::Open(path);
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = file->file ? file->file->stream() : nullptr;
  if (!args.stream || FT_Open_Face(library_, &args, index, &file->face) != 0) {
    file->face = nullptr;
    faces_[key] = nullptr;
    return nullptr;
  }
  FT_Select_Charmap(file->face, FT_ENCODING_UNICODE);
  FaceFile* result = file.get();
  faces_[key] = std::move(file);
  return result;
}

std::shared_ptr<RealizedFont> FontLibrary::Realize(const LOGFONTW& log) {
  if (closed_ || !library_) return nullptr;
  std::string face = Utf16ToUtf8(std::u16string(log.lfFaceName, FaceLength(log.lfFaceName)));
  bool antialias = log.lfQuality != NONANTIALIASED_QUALITY;
  int weight = log.lfWeight == FW_DONTCARE ? FW_NORMAL : static_cast<int>(log.lfWeight);
  std::string key = LowerAscii(face);
  for (long value : {static_cast<long>(log.lfHeight), static_cast<long>(weight),
                     static_cast<long>(log.lfItalic != 0), static_cast<long>(log.lfUnderline != 0),
                     static_cast<long>(log.lfStrikeOut != 0), static_cast<long>(antialias)}) {
    key += '|';
    key += std::to_string(value);
  }
  auto found = realized_.find(key);
  if (found != realized_.end()) return found->second;

  auto font = std::make_shared<RealizedFont>();
  font->weight = weight;
  font->italic = log.lfItalic != 0;
  font->underline = log.lfUnderline != 0;
  font->strike_out = log.lfStrikeOut != 0;
  font->antialias = antialias;
  font->library = this;
  font->asked_face = face;
  const FaceAlias* alias = AliasOf(face);
  // A face chosen in an earlier run opens without fontconfig; its fallbacks wait until a
  // character it lacks is drawn.
  const std::string request = LowerAscii(face) + "|" + std::to_string(weight) + "|" +
                              std::to_string(static_cast<int>(font->italic));
  const FontFaceCache::Face* known = face_cache_.Find(request);
  if (FaceFile* primary = known ? OpenFace(known->path, known->index) : nullptr) {
    ChainFace entry;
    entry.path = known->path;
    entry.index = known->index;
    entry.file = primary;
    font->chain.push_back(std::move(entry));
    font->face_name = Utf8ToUtf16(known->family);
    font->fallbacks_pending = true;
  } else {
    FcFontSet* set = SortedFaces(face, weight, font->italic);
    if (!set) return nullptr;
    font->chain = ChainOf(set, &font->face_name);
    Fontconfig()->FcFontSetDestroy(set);
    if (!font->chain.empty())
      face_cache_.Store(request,
                        {font->chain[0].path, font->chain[0].index, Utf16ToUtf8(font->face_name)},
                        FontFolders());
  }
  if (font->chain.empty()) return nullptr;

  // Pixel size and metrics from the first face, the way Windows reads them: a negative
  // height is the em size, a positive one the cell (win ascent + win descent). A stand-in
  // for a face of known cell takes that face's cell.
  FT_Face primary = font->chain[0].file->face;
  double upem = primary->units_per_EM ? primary->units_per_EM : 2048;
  double cell_upem = upem, cell_ascent = primary->ascender, cell_descent = -primary->descender;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(primary, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    cell_ascent = os2->usWinAscent;
    cell_descent = os2->usWinDescent;
  }
  if (alias && alias->cell) {
    cell_upem = alias->cell->units_per_em;
    cell_ascent = alias->cell->ascent;
    cell_descent = alias->cell->descent;
  }
  int em = 12;
  if (log.lfHeight < 0)
    em = -log.lfHeight;
  else if (log.lfHeight > 0)
    em = std::max(1, Round(log.lfHeight * cell_upem / (cell_ascent + cell_descent)));
  else
    em = 12;
  em = std::min(em, 1000);
  font->em_pixels = em;
  const double scale = em / upem;
  const double cell_scale = em / cell_upem;
  font->ascent = Round(cell_ascent * cell_scale);
  // The descent takes what the rounded cell leaves, so that ascent + descent is the cell.
  font->descent = std::max(0, Round((cell_ascent + cell_descent) * cell_scale) - font->ascent);
  if (log.lfHeight > 0) font->descent = std::max(0, static_cast<int>(log.lfHeight) - font->ascent);
  font->internal_leading = std::max(0, font->height() - em);
  font->ave_char_width = os2 && os2->xAvgCharWidth > 0 ? Round(os2->xAvgCharWidth * scale) : 0;
  font->max_char_width =
      Round(static_cast<double>(primary->bbox.xMax - primary->bbox.xMin) * scale);
  font->line_thickness = std::max(1, Round(primary->underline_thickness * scale));
  font->underline_offset = std::max(1, Round(-primary->underline_position * scale));
  font->strike_offset = os2 && os2->yStrikeoutPosition > 0 ? Round(os2->yStrikeoutPosition * scale)
                                                           : font->ascent / 3;
  OpenChainFace(font->chain[0], em, weight, font->italic);
  if (alias && alias->latin_family) {
    AddRangeFace(*font, alias->latin_family, ChainFace::Range::kLatin, em);
    AddRangeFace(*font, alias->punctuation_family, ChainFace::Range::kPunctuation, em);
  }
  if (font->ave_char_width == 0) font->ave_char_width = font->GlyphFor(U'x').advance;
  realized_[key] = font;
  return font;
}

// A face for a range goes last in the chain. The Latin one takes an em at which its advance
// is half the font's em: the half-width cell of the Song faces. A face found in an earlier
// run opens from the face cache, without fontconfig.
void FontLibrary::AddRangeFace(RealizedFont& font, const char* family, ChainFace::Range range,
                               int em) {
  // The Latin face's bold is the regular one emboldened: a bold face at half-width cells
  // fills the counters of an m.
  const int weight = range == ChainFace::Range::kLatin ? FW_NORMAL : font.weight;
  const std::string request = "range:" + LowerAscii(family) + "|" + std::to_string(weight) + "|" +
                              std::to_string(static_cast<int>(font.italic));
  ChainFace entry;
  if (const FontFaceCache::Face* known = face_cache_.Find(request)) {
    entry.path = known->path;
    entry.index = known->index;
  } else if (!FindRangeFace(family, weight, font.italic, entry)) {
    return;
  } else {
    face_cache_.Store(request, {entry.path, entry.index, family}, FontFolders());
  }
  FaceFile* face_file = OpenFace(entry.path, entry.index);
  if (!face_file || !FT_IS_SCALABLE(face_file->face)) return;
  FT_Face face = face_file->face;
  const FT_UInt m = FT_Get_Char_Index(face, 'M');
  if (m == 0 || FT_Load_Glyph(face, m, FT_LOAD_NO_SCALE) != 0 || face->glyph->advance.x <= 0)
    return;
  const double advance_per_em = static_cast<double>(face->glyph->advance.x) / face->units_per_EM;
  entry.file = face_file;
  entry.range = range;
  if (range == ChainFace::Range::kLatin)
    entry.em_pixels = std::max(1, Round(em / 2.0 / advance_per_em));
  font.chain.push_back(std::move(entry));
}

FcFontSet* FontLibrary::SortedFaces(const std::string& face, int weight, bool italic) {
  FcConfig* config = Config();
  if (!config) return nullptr;
  const FontconfigFunctions& fontconfig = *Fontconfig();
  FcPattern* pattern = fontconfig.FcPatternCreate();
  if (!face.empty())
    fontconfig.FcPatternAddString(pattern, FC_FAMILY,
                                  reinterpret_cast<const FcChar8*>(face.c_str()));
  if (const FaceAlias* alias = AliasOf(face))
    for (const char* family : alias->families)
      if (family)
        fontconfig.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  fontconfig.FcPatternAddString(pattern, FC_FAMILY,
                                reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  fontconfig.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  fontconfig.FcPatternAddInteger(pattern, FC_WEIGHT, fontconfig.FcWeightFromOpenType(weight));
  fontconfig.FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fontconfig.FcConfigSubstitute(config, pattern, FcMatchPattern);
  fontconfig.FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* set = fontconfig.FcFontSort(config, pattern, FcTrue, nullptr, &result);
  fontconfig.FcPatternDestroy(pattern);
  return set;
}

std::vector<ChainFace> FontLibrary::ChainOf(FcFontSet* set, std::u16string* family) {
  // The first face that opens gives the font its metrics; the fallbacks after it open when
  // first needed.
  constexpr int kMaxChain = 8;
  std::vector<ChainFace> chain;
  const FontconfigFunctions& fontconfig = *Fontconfig();
  for (int i = 0; i < set->nfont && static_cast<int>(chain.size()) < kMaxChain; ++i) {
    FcChar8* file = nullptr;
    ChainFace entry;
    if (fontconfig.FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    entry.path = reinterpret_cast<const char*>(file);
    fontconfig.FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &entry.index);
    FcCharSet* charset = nullptr;
    if (fontconfig.FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch)
      entry.charset = fontconfig.FcCharSetCopy(charset);
    if (chain.empty()) {
      FaceFile* primary = OpenFace(entry.path, entry.index);
      if (!primary) {
        DestroyCharSet(entry.charset);
        continue;
      }
      entry.file = primary;
      FcChar8* name = nullptr;
      if (fontconfig.FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
        *family = Utf8ToUtf16(reinterpret_cast<const char*>(name));
    }
    chain.push_back(std::move(entry));
  }
  return chain;
}

void FontLibrary::ResolveFallbacks(RealizedFont& font) {
  font.fallbacks_pending = false;
  if (closed_ || font.sizes_released) return;
  FcFontSet* set = SortedFaces(font.asked_face, font.weight, font.italic);
  if (!set) return;
  std::u16string family;
  std::vector<ChainFace> sorted = ChainOf(set, &family);
  Fontconfig()->FcFontSetDestroy(set);
  // The cached first face stays first, with the character set fontconfig knows for it.
  font.chain.reserve(font.chain.size() + sorted.size());  // `first` stays valid
  ChainFace& first = font.chain[0];
  for (ChainFace& entry : sorted) {
    if (entry.path == first.path && entry.index == first.index) {
      if (!first.charset) std::swap(first.charset, entry.charset);
      if (!first.file->charset && first.charset)
        first.file->charset = Fontconfig()->FcCharSetCopy(first.charset);
      DestroyCharSet(entry.charset);
      continue;
    }
    font.chain.push_back(std::move(entry));
  }
}

bool FontLibrary::FindRangeFace(const char* family, int weight, bool italic, ChainFace& entry) {
  FcConfig* config = Config();
  if (!config) return false;
  const FontconfigFunctions& fontconfig = *Fontconfig();
  FcPattern* pattern = fontconfig.FcPatternCreate();
  fontconfig.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  fontconfig.FcPatternAddInteger(pattern, FC_WEIGHT, fontconfig.FcWeightFromOpenType(weight));
  fontconfig.FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fontconfig.FcConfigSubstitute(config, pattern, FcMatchPattern);
  fontconfig.FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fontconfig.FcFontMatch(config, pattern, &result);
  fontconfig.FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* matched_family = nullptr;
  const bool found =
      fontconfig.FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      fontconfig.FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch &&
      LowerAscii(reinterpret_cast<const char*>(matched_family)) == LowerAscii(family);
  if (found) {
    entry.path = reinterpret_cast<const char*>(file);
    fontconfig.FcPatternGetInteger(match, FC_INDEX, 0, &entry.index);
  }
  fontconfig.FcPatternDestroy(match);
  return found;
}

bool FontLibrary::OpenChainFace(ChainFace& entry, int em, int weight, bool italic) {
  if (closed_ || entry.unusable) return false;
  if (!entry.file) entry.file = OpenFace(entry.path, entry.index);
  if (!entry.file) {
    entry.unusable = true;
    return false;
  }
  FaceFile& file = *entry.file;
  if (!file.charset && entry.charset) file.charset = Fontconfig()->FcCharSetCopy(entry.charset);
  entry.synth_bold = weight >= FW_SEMIBOLD && !(file.face->style_flags & FT_STYLE_FLAG_BOLD);
  entry.synth_italic = italic && !(file.face->style_flags & FT_STYLE_FLAG_ITALIC);
  FT_New_Size(file.face, &entry.size);
  FT_Activate_Size(entry.size);
  FT_Set_Pixel_Sizes(file.face, 0, static_cast<FT_UInt>(entry.em_pixels ? entry.em_pixels : em));
  return true;
}

std::string FontLibrary::GlyphKey(const ChainFace& entry, FT_UInt index, FT_Int32 load_flags,
                                  bool antialias) {
  FaceFile& file = *entry.file;
  if (file.stamp.empty()) file.stamp = FileStamp(file.path);
  if (file.stamp == "-") return {};
  const FT_Size_Metrics& metrics = entry.size->metrics;
  std::string key = file.path;
  for (long value : {static_cast<long>(file.index), static_cast<long>(metrics.x_scale),
                     static_cast<long>(metrics.y_scale), static_cast<long>(load_flags),
                     static_cast<long>(antialias), static_cast<long>(entry.synth_bold),
                     static_cast<long>(entry.synth_italic), static_cast<long>(index)}) {
    key += '|';
    key += std::to_string(value);
  }
  key += '|';
  key += file.stamp;
  return key;
}

// Ends the life of the Glyph references that GlyphFor has handed out.
void FontLibrary::ClearGlyphCaches() {
  for (auto& [key, font] : realized_) font->glyphs.clear();
}

RealizedFont::~RealizedFont() {
  if (sizes_released) return;
  for (ChainFace& entry : chain) {
    if (entry.size) FT_Done_Size(entry.size);
    DestroyCharSet(entry.charset);
  }
}

bool RealizedFont::OpenFallback(ChainFace& entry) {
  // A size exists only after OpenChainFace has succeeded, so it serves as the mark of an open
  // entry.
  if (entry.size) return true;
  if (sizes_released || !library) return false;
  return library->OpenChainFace(entry, em_pixels, weight, italic);
}

const Glyph& RealizedFont::GlyphFor(char32_t character) {
  auto it = glyphs.find(character);
  if (it != glyphs.end()) return it->second;
  Glyph& glyph = glyphs[character];
  // A character of a range from the range's face when the font has one; everything else
  // from the others, whose fallbacks are resolved once the first face lacks a character.
  const ChainFace::Range range = RangeOf(character);
  auto range_face = std::find_if(chain.begin(), chain.end(), [&](const ChainFace& entry) {
    return range != ChainFace::Range::kAll && entry.range == range;
  });
  FT_UInt index = 0;
  if (range_face != chain.end() && OpenFallback(*range_face))
    index = FT_Get_Char_Index(range_face->file->face, character);
  const ChainFace* chosen = index != 0 ? &*range_face : nullptr;
  if (index == 0 && fallbacks_pending && library &&
      FT_Get_Char_Index(chain[0].file->face, character) == 0)
    library->ResolveFallbacks(*this);
  if (chosen == nullptr) chosen = &chain[0];
  for (ChainFace& entry : chain) {
    if (index != 0) break;
    if (entry.range != ChainFace::Range::kAll) continue;
    const FcCharSet* charset = entry.file ? entry.file->charset : entry.charset;
    if (charset && !Fontconfig()->FcCharSetHasChar(charset, character)) continue;
    if (!OpenFallback(entry)) continue;
    index = FT_Get_Char_Index(entry.file->face, character);
    if (index != 0) {
      chosen = &entry;
      break;
    }
  }
  FT_Face face = chosen->file->face;
  FT_Activate_Size(chosen->size);
  FT_Int32 flags = antialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
  // Emboldening a bitmap strike widens every stroke by a pixel and fills the counters of
  // narrow glyphs (an m at 12 pixels): a synthetic bold draws from the outline instead.
  if (chosen->synth_bold && FT_IS_SCALABLE(face)) flags |= FT_LOAD_NO_BITMAP;
  // Glyphs hinted from outlines come from the glyph file cache when an earlier start-up drew
  // them: the first outline glyph of a face costs the hinter a pass over all its characters.
  std::string file_key;
  if (library && !library->closed() && FT_IS_SCALABLE(face) && chosen->size) {
    file_key = library->GlyphKey(*chosen, index, FT_LOAD_DEFAULT | flags, antialias);
    if (const Glyph* known =
            file_key.empty() ? nullptr : library->glyph_file_cache().Find(file_key))
      return glyph = *known;
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | flags) != 0) return glyph;
  FT_GlyphSlot slot = face->glyph;
  const bool from_outline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
  if (chosen->synth_bold) FT_GlyphSlot_Embolden(slot);
  if (chosen->synth_italic) FT_GlyphSlot_Oblique(slot);
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
    return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
  for (int y = 0; y < glyph.height; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      unsigned char value = 0;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        value = row[x];
      glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
    }
  }
  if (from_outline && !file_key.empty()) library->glyph_file_cache().Record(file_key, glyph);
  return glyph;
}

// The font object keeps the realized font, so the lookup by key runs only on first use. The
// returned pointer is not owned by the caller. A null result is not remembered and Realize is
// called again next time.
RealizedFont* CurrentFont(DeviceContext& dc) {
  GdiTables& tables = GdiTables::Get();
  if (tables.Fonts().closed()) return nullptr;
  FontObject* font = FindFont(dc.state.font);
  if (!font) font = FindFont(tables.Stock(SYSTEM_FONT));
  if (!font->realized) font->realized = tables.Fonts().Realize(font->log);
  return font->realized.get();
}

void ClearGlyphCaches() {
  GdiTables::Get().Fonts().ClearGlyphCaches();
}

}  // namespace platform::gdi
