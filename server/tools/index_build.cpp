#include "tools/index_build.h"

#include <sys/stat.h>

#include <memory>

#include "store/hash_sources.h"
#include "store/leak_index.h"
#include "store/mapped_file.h"
#include "store/temporary_file.h"

namespace checkpass::server {

namespace {

// A table written to a temporary file beside the index, mapped to be read back.
class FileTableOutput final : public TableOutput {
 public:
  explicit FileTableOutput(const std::string& final_path) : file_(final_path) {}
  ByteSink& sink() override { return file_; }
  HashTable Open() override {
    auto mapped = std::make_shared<const MappedFile>(file_.path());
    const MappedFile* file = mapped.get();
    return HashTable::FromImage(
        mapped, file->data(), file->size(), {},
        [file](std::size_t offset, std::size_t length) { file->Release(offset, length); });
  }
  void Commit() { file_.Commit(); }

 private:
  TemporaryFile file_;
};

class FileTableStorage final : public TableStorage {
 public:
  explicit FileTableStorage(std::string final_path) : final_path_(std::move(final_path)) {}
  std::unique_ptr<TableOutput> Create() override {
    return std::make_unique<FileTableOutput>(final_path_);
  }

 private:
  std::string final_path_;
};

std::uint64_t SourceBytes(const std::vector<std::string>& sources) {
  std::uint64_t total = 0;
  for (const std::string& source : sources) {
    struct stat info {};
    if (source != "-" && ::stat(source.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      total += static_cast<std::uint64_t>(info.st_size);
    }
  }
  return total;
}

}  // namespace

IndexBuildSummary BuildLeakIndex(const std::string& output, const std::vector<std::string>& sources,
                                 DigestKind kind, const SortOptions& sort,
                                 const LoadControl& control) {
  RemoveStaleIndexTemporaries(output);
  FileTableStorage storage(output);
  HashSorter sorter(kind, storage, sort, control);
  if (control.progress != nullptr)
    control.progress->Begin("reading the lists", SourceBytes(sources));
  SourceTally tally;
  for (const std::string& source : sources) {
    ReadHashSource(source, kind, sorter, control, tally);
  }
  if (control.progress != nullptr) control.progress->End();
  std::unique_ptr<TableOutput> table = sorter.Finish();
  IndexBuildSummary summary;
  summary.hashes = table->Open().size();
  summary.runs = sorter.runs();
  static_cast<FileTableOutput&>(*table).Commit();
  return summary;
}

}  // namespace checkpass::server
