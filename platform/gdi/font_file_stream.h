// A font file that FreeType reads on demand through a descriptor, piece by piece into its
// own buffers, instead of mapping it: a large CJK face touches megabytes of a mapping for
// a few dozen glyphs, and the touched pages stay resident. FreeType asks for most pieces a
// few bytes at a time (a collection's table directories; a glyph's metrics, header and
// outline, from three tables): small reads come from a few blocks of the file read ahead,
// so that opening a face and loading a glyph cost a few system calls rather than hundreds.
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
  // Reads count bytes at offset through the block; the count read.
  unsigned long Read(unsigned long offset, unsigned char* buffer, unsigned long count);
  static unsigned long ReadAt(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                              unsigned long count);

  struct Block {
    std::unique_ptr<unsigned char[]> bytes;  // made at its first use
    unsigned long offset = 0;
    unsigned long size = 0;  // the bytes of the file it holds
    bool Holds(unsigned long offset, unsigned long count) const;
  };
  static constexpr unsigned long kBlockSize = 2048;
  static constexpr int kBlocks = 4;
  FT_StreamRec record_{};
  int fd_ = -1;
  Block blocks_[kBlocks];
  int next_block_ = 0;  // the one refilled next: the blocks take turns
};

}  // namespace platform::gdi
