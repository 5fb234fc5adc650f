#include "query_call.h"

namespace {

constexpr const char16_t* kProductTag = u"checkpass";

}  // namespace

INT32 CallQueryObject(const QueryCall& call) {
  call.object->SetIdentity(call.identity.c_str(), kProductTag, call.digest.c_str());
  const INT32 verdict = call.object->QueryPassword(call.server.c_str(), call.digest.c_str(), 0);
  // The key the object holds is the digest: replaced by an empty one, which overwrites it.
  call.object->SetIdentity(call.identity.c_str(), kProductTag, u"");
  return verdict;
}
