// Glyph pictures rendered from outlines during start-up, kept between runs in a small
// per-user file beside the face cache: the first outline glyph of a face that FreeType's
// autohinter serves costs a pass over the face's whole character map, which a start-up whose
// glyphs are all known skips. Each glyph is keyed by its face file (path, index and the
// file's stamp), the size, the load and render flags and the synthesised styles; the file
// counts only for the FreeType version and properties that wrote it. Only glyphs drawn before
// the first input are recorded: nothing the user types is kept.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform::gdi {

// One rendered glyph: an 8-bit coverage picture placed relative to the pen position on the
// baseline (left to the right, top upwards), and the advance to the next pen position.
struct Glyph {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  int advance = 0;
  std::vector<unsigned char> coverage;
};

class GlyphFileCache {
 public:
  // `file` empty: a cache that keeps nothing. `renderer` names the rasteriser (its version
  // and settings): a file written by another is ignored.
  GlyphFileCache(std::string file, const std::string& renderer);
  // The glyph file in the folder of the face cache file `face_cache_file` (empty for empty).
  static std::string FileBeside(const std::string& face_cache_file);

  // The glyph recorded under `key`, or null.
  const Glyph* Find(const std::string& key);
  // Keeps a glyph rendered under `key` while start-up is still recording.
  void Record(const std::string& key, const Glyph& glyph);
  bool recording() const { return recording_; }
  // Writes the file when it gained glyphs since it was last written.
  void Flush();
  // Start-up is over: nothing more is recorded (what was is written at the next Flush).
  void StopRecording() { recording_ = false; }
  // StopRecording, then Flush.
  void Finish();

 private:
  struct Entry {
    Glyph glyph;
    bool used = false;  // found or recorded in this run
  };
  void Load();
  void Save();
  std::string file_;
  std::string header_;
  bool loaded_ = false;
  bool recording_ = true;
  bool gained_ = false;
  std::map<std::string, Entry> entries_;
};

// The process's glyph file cache on the thread that draws: written when its recording gained
// glyphs (at a wait for events, the drawing done), and its recording ended (at the first
// input, which is not kept waiting for the file).
void FlushStartupGlyphs();
void EndStartupGlyphs();

}  // namespace platform::gdi
