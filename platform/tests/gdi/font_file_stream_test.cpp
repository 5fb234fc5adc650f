// A font file read through its stream gives back exactly the file's bytes, however FreeType
// asks for them: small pieces served from the block read ahead, pieces that reach past the
// block or the file's end, large pieces read where they are, and seeks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gdi/font_file_stream.h"
#include "tests/support/temporary_folder.h"

namespace {

using platform::gdi::FontFileStream;

// A file of `size` bytes, each telling its own offset apart from its neighbours'.
std::vector<unsigned char> WritePatternFile(const std::string& path, std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
  return bytes;
}

TEST(FontFileStream, EveryReadGivesTheFilesBytesAtItsOffset) {
  testsupport::TemporaryFolder folder;
  const std::string path = (folder.path() / "face.ttf").string();
  constexpr std::size_t kSize = 40000;
  const std::vector<unsigned char> file = WritePatternFile(path, kSize);
  struct Read {
    unsigned long offset;
    unsigned long count;
    unsigned long expected;  // bytes given back
  };
  // In this order, so that each starts where the block from an earlier read stands or not.
  const Read reads[] = {
      {0, 4, 4},             // the first read fills the block from here
      {4, 16, 16},           // inside it
      {12, 16, 16},          // inside it again, overlapping the one before
      {8180, 30, 30},        // reaches past the block: a new one
      {100, 16, 16},         // behind the block
      {20000, 4096, 4096},   // half a block or less still goes through a block
      {20001, 5000, 5000},   // larger: read where it is
      {0, kSize, kSize},     // the whole file
      {kSize - 10, 16, 10},  // the file's end cuts it short
      {kSize - 3, 3, 3},     // held by the block that ends there
      {kSize, 4, 0},         // nothing past the end
      {kSize + 100, 4, 0},
  };
  std::unique_ptr<FontFileStream> stream = FontFileStream::Open(path);
  ASSERT_TRUE(stream);
  FT_Stream record = stream->stream();
  EXPECT_EQ(record->size, kSize);
  for (const Read& read : reads) {
    std::vector<unsigned char> buffer(read.count, 0xEE);
    const unsigned long got = record->read(record, read.offset, buffer.data(), read.count);
    ASSERT_EQ(got, read.expected) << "at " << read.offset << " for " << read.count;
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(got),
                           file.begin() + static_cast<long>(read.offset)))
        << "at " << read.offset << " for " << read.count;
  }
  // A count of 0 is a seek: allowed up to the end, refused beyond it.
  EXPECT_EQ(record->read(record, kSize, nullptr, 0), 0u);
  EXPECT_NE(record->read(record, kSize + 1, nullptr, 0), 0u);
}

TEST(FontFileStream, WhatIsNoPlainFileWithBytesDoesNotOpen) {
  testsupport::TemporaryFolder folder;
  const std::string empty = (folder.path() / "empty.ttf").string();
  std::ofstream(empty).close();
  for (const std::string& path : {empty, folder.path().string(), (folder.path() / "none").string()})
    EXPECT_FALSE(FontFileStream::Open(path)) << path;
}

}  // namespace
