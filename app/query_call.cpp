#include "query_call.h"

namespace {

constexpr const char16_t* kProductTag = u"checkpass";

}  // namespace

QueryResult CallQueryObject(const QueryCall& call) {
  call.object->SetIdentity(call.identity.c_str(), kProductTag, call.digest.c_str());
  QueryResult result;
  result.verdict = call.object->QueryPassword(call.server.c_str(), call.digest.c_str(), 0);
  // The key the object holds is the digest: replaced by an empty one, which overwrites it.
  call.object->SetIdentity(call.identity.c_str(), kProductTag, u"");
  if (call.details == nullptr) return result;
  QueryDetails details{};
  details.size = sizeof details;
  if (call.details->GetLastQueryDetails(&details) != 0) return result;
  result.failure = static_cast<QueryFailure>(details.failure);
  result.listSize = details.listSize;
  if (result.verdict == kVerdictLeaked) result.count = details.count;
  details.reason[kQueryReasonLength - 1] = 0;
  result.reason = details.reason;
  return result;
}
