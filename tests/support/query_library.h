// The program's query library (libcloudsdk.so) loaded as the program loads it, with one
// query object from it, for tests and benchmarks. The library stays mapped after dlclose:
// the HTTP client under it keeps one-time global state for the life of the process, which
// unmapping would leave as unreachable blocks that the leak checker reports.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "querylib/cloud_scan.h"

namespace testsupport {

class QueryLibrary {
 public:
  explicit QueryLibrary(const char* path);
  ~QueryLibrary();  // destroys the object, through its destructor in the library
  QueryLibrary(const QueryLibrary&) = delete;
  QueryLibrary& operator=(const QueryLibrary&) = delete;

  // Null when the library or its object could not be had; error() says why.
  ICloudScanEx* object() const { return object_.get(); }
  const std::string& error() const { return error_; }

  // SetIdentity (a fixed identity, "checkpass", the digest) and QueryPassword (server,
  // digest, 0), as the check controller calls them.
  INT32 Query(std::u16string_view server, const std::u16string& digest);

  // What the last query found (GetLastQueryDetails of the same object).
  QueryDetails LastDetails() const;

 private:
  void* library_ = nullptr;
  std::unique_ptr<ICloudScanEx> object_;
  ICloudScanDetails* details_ = nullptr;  // the same object
  std::string error_;
};

}  // namespace testsupport
