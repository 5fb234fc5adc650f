// A file written beside its final name ("path.tmp-XXXXXX", held locked while open) and
// renamed over it by Commit; removed when destroyed uncommitted, so that a failed or
// stopped build leaves nothing half-written.
#pragma once

#include <cstdint>
#include <string>

#include "store/byte_sink.h"
#include "store/load_control.h"

namespace checkpass::server {

class TemporaryFile final : public ByteSink {
 public:
  // Throws LeakIndexError when the file cannot be made.
  explicit TemporaryFile(const std::string& final_path);
  ~TemporaryFile() override;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Write(const void* data, std::size_t length) override;
  void WriteAt(std::uint64_t offset, const void* data, std::size_t length) override;
  // Writes in pieces with a stop check and a progress report between them.
  void Write(const void* data, std::size_t length, const LoadControl& control,
             std::uint64_t* written_total);

  // Syncs, closes and renames the file to its final name.
  void Commit();

  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void Fail(const char* what) const;

  std::string final_path_;
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace checkpass::server
