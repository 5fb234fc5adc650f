// A file of the fuzzer's input, for the parsers that read files by name (leak index, icon
// and bitmap files, the identity file). It lives in a private temporary folder that goes
// with the process, and each Write replaces its content.
#pragma once

#include <string>
#include <string_view>

namespace fuzzing {

class ScratchFile {
 public:
  // name is the file's name inside the folder (its extension may matter to a loader).
  explicit ScratchFile(std::string_view name);
  const std::string& path() const { return path_; }
  // Makes bytes the whole file; aborts when it cannot be written, since the target would
  // then test nothing.
  void Write(std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace fuzzing
