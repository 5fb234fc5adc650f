// A font file that FreeType reads on demand through a descriptor, piece by piece into its
// own buffers, instead of mapping it: a large CJK face touches megabytes of a mapping for
// a few dozen glyphs, and the touched pages stay resident.
#pragma once

#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::gdi {

class FontFileStream {
 public:
  // Null when the file cannot be opened or measured.
  static std::unique_ptr<FontFileStream> Open(const std::string& path);
  ~FontFileStream();
  FontFileStream(const FontFileStream&) = delete;
  FontFileStream& operator=(const FontFileStream&) = delete;

  // For FT_Open_Face with FT_OPEN_STREAM; it must outlive the face.
  FT_Stream stream() { return &record_; }

 private:
  FontFileStream() = default;
  FT_StreamRec record_{};
  int fd_ = -1;
};

}  // namespace platform::gdi
