#include "querylib/cloudscan.h"

#include <new>

#include "querylib/exchange/query_password.h"
#include "querylib/exchange/wipe.h"

namespace querylib {

Cloudscan::~Cloudscan() {
  Wipe(identity_.key);
}

INT32 Cloudscan::SetIdentity(LPCWSTR uid, LPCWSTR pid, LPCWSTR key) {
  try {
    identity_.uid = uid ? uid : u"";
    identity_.pid = pid ? pid : u"";
    Wipe(identity_.key);
    identity_.key = key ? key : u"";
  } catch (const std::bad_alloc&) {
    // Nothing may escape through the interface; the strings keep what was assigned.
  }
  return 0;
}

INT32 Cloudscan::QueryPassword(LPCWSTR server, LPCWSTR digest, INT32 reserved) {
  try {
    return RunPasswordQuery(identity_, server ? server : u"", digest, last_outcome_);
  } catch (const std::bad_alloc&) {
    last_outcome_ = QueryOutcome{};
    last_outcome_.failure = kFailureUnusableAnswer;
    return kVerdictNoAnswer;
  }
}

INT32 Cloudscan::GetLastQueryDetails(QueryDetails* details) {
  if (!details || details->size < sizeof(QueryDetails)) return -1;
  details->failure = last_outcome_.failure;
  details->count = last_outcome_.count;
  details->listSize = last_outcome_.list_size;
  // The reason is UTF-8 of ASCII-safe text; bytes past ASCII are taken one for one, which
  // keeps it readable and never overruns the field.
  std::size_t length = 0;
  for (const char c : last_outcome_.reason) {
    if (length + 1 >= kQueryReasonLength) break;
    details->reason[length++] = static_cast<unsigned char>(c);
  }
  details->reason[length] = 0;
  return 0;
}

}  // namespace querylib
