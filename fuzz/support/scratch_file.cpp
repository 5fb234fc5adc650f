/*
 * Puts input bytes on disk for parsers that open files by name. All ScratchFile objects share one
 * temporary folder, so two with the same name write the same file.
 */
#include "fuzz/support/scratch_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/temporary_folder.h"

namespace fuzzing {

namespace {

const testsupport::TemporaryFolder& Folder() {
  static testsupport::TemporaryFolder folder("checkpass-fuzz");
  return folder;
}

}  // namespace

ScratchFile::ScratchFile(std::string_view name)
    : path_((Folder().path() / std::string(name)).string()) {}

void ScratchFile::Write(std::string_view bytes) const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a failed flush also shows in the check below.
  out.close();
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path_.c_str());
    std::abort();
  }
}

}  // namespace fuzzing
