#include "querylib/cloudscan.h"

#include <new>

#include "querylib/exchange/query_password.h"

namespace querylib {

INT32 Cloudscan::SetIdentity(LPCWSTR uid, LPCWSTR pid, LPCWSTR key) {
  try {
    identity_.uid = uid ? uid : u"";
    identity_.pid = pid ? pid : u"";
    identity_.key = key ? key : u"";
  } catch (const std::bad_alloc&) {
    // Nothing may escape through the interface; the strings keep what was assigned.
  }
  return 0;
}

INT32 Cloudscan::QueryPassword(LPCWSTR server, LPCWSTR digest, INT32 reserved) {
  try {
    return RunPasswordQuery(identity_, server ? server : u"", digest);
  } catch (const std::bad_alloc&) {
    return kVerdictNoAnswer;
  }
}

}  // namespace querylib
