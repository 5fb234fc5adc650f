#include "query_call.h"

namespace {

constexpr const char16_t* kProductTag = u"checkpass";

}  // namespace

QueryAnswer CallQueryObject(const QueryCall& call) {
  call.object->SetIdentity(call.identity.c_str(), kProductTag, call.digest.c_str());
  QueryAnswer answer;
  answer.verdict = call.object->QueryPassword(call.server.c_str(), call.digest.c_str(), 0);
  if (answer.verdict == kVerdictLeaked && call.details != nullptr) {
    QueryDetails details{};
    details.size = sizeof details;
    if (call.details->GetLastQueryDetails(&details) == 0) answer.count = details.count;
  }
  return answer;
}
