#include "tests/support/query_library.h"

#include <dlfcn.h>

namespace testsupport {

QueryLibrary::QueryLibrary(const char* path) {
  library_ = ::dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library_ == nullptr) {
    error_ = ::dlerror();
    return;
  }
  auto create = reinterpret_cast<CreateObjectFunction>(::dlsym(library_, kCreateObjectExportName));
  void* object = nullptr;
  if (create == nullptr || create(&IID_QueryDetails, &object) != S_OK || object == nullptr) {
    error_ = "CreateObject gave no query object";
    return;
  }
  details_ = static_cast<ICloudScanDetails*>(object);
  object_.reset(details_);
}

QueryLibrary::~QueryLibrary() {
  // The object's destructor runs library code, so it comes before the handle is given up.
  object_.reset();
  if (library_ != nullptr) ::dlclose(library_);
}

INT32 QueryLibrary::Query(std::u16string_view server, const std::u16string& digest) {
  const std::u16string server_text(server);
  // Needs a non-null object(), since a failed load leaves nothing to call.
  object_->SetIdentity(u"0f1e2d3c-4b5a-6978", u"checkpass", digest.c_str());
  return object_->QueryPassword(server_text.c_str(), digest.c_str(), 0);
}

QueryDetails QueryLibrary::LastDetails() const {
  QueryDetails details{};
  details.size = sizeof details;
  details_->GetLastQueryDetails(&details);
  return details;
}

}  // namespace testsupport
