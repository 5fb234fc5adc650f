// The interface between the resource embedding tool's generated source and FindResourceW:
// a generated table of resources registers itself from a static initialiser. Kept free of
// other headers so that the generated source needs no include path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct EmbeddedResource {
  const char16_t* type_name;  // null for an integer type
  std::uint16_t type_id;
  const char16_t* name;  // null for an integer name
  std::uint16_t name_id;
  const unsigned char* data;
  std::size_t size;
};

// Makes the resources (which must live for the whole process) known to FindResourceW as
// resources of the program.
class EmbeddedResourceRegistration {
 public:
  EmbeddedResourceRegistration(const EmbeddedResource* resources, std::size_t count);
};

// Resources known for a while only: made from bytes at run time (a fuzzer's input, a test's
// picture) and withdrawn when the object goes, so that FindResourceW finds them no more.
// The data must outlive the object. While one is alive, registrations made after it are
// withdrawn first; a handle of a withdrawn resource may later name another one.
class ScopedResourceRegistration {
 public:
  ScopedResourceRegistration(const EmbeddedResource* resources, std::size_t count);
  ~ScopedResourceRegistration();
  ScopedResourceRegistration(const ScopedResourceRegistration&) = delete;
  ScopedResourceRegistration& operator=(const ScopedResourceRegistration&) = delete;

 private:
  std::size_t first_;
};

}  // namespace platform
