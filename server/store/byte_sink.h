// Where a writer of tables puts its bytes: a file being written or a block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace checkpass::server {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Appends; throws when the bytes cannot be kept (a full disk).
  virtual void Write(const void* data, std::size_t length) = 0;
  // Overwrites bytes already written (a header filled in at the end).
  virtual void WriteAt(std::uint64_t offset, const void* data, std::size_t length) = 0;
};

class MemorySink final : public ByteSink {
 public:
  void Write(const void* data, std::size_t length) override {
    const auto* bytes = static_cast<const std::byte*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + length);
  }
  void WriteAt(std::uint64_t offset, const void* data, std::size_t length) override {
    std::memcpy(bytes_.data() + offset, data, length);
  }
  std::vector<std::byte>& bytes() { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace checkpass::server
