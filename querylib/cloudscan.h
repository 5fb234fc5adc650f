// The query object handed out by CreateObject: three identity strings and the query.
#pragma once

#include "querylib/cloud_scan.h"
#include "querylib/exchange/query_document.h"
#include "querylib/exchange/query_password.h"

namespace querylib {

class Cloudscan : public ICloudScanDetails, public IBaseUpdater {
 public:
  Cloudscan() = default;
  ~Cloudscan() override;  // overwrites the key

  // Copies the three texts; a null text is taken as empty. The key held before (the
  // program passes the digest) is overwritten first, so a caller that sets an empty key
  // after its query leaves no copy of it here. Always 0.
  INT32 SetIdentity(LPCWSTR uid, LPCWSTR pid, LPCWSTR key) override;

  // One exchange with the service, by the exchange CHECKPASS_QUERY names (unset: the range
  // exchange for a URL, the digest exchange with "http://" server "/cloud2" for a host
  // text); reserved is ignored.
  INT32 QueryPassword(LPCWSTR server, LPCWSTR digest, INT32 reserved) override;

  // What the last QueryPassword found beyond its verdict.
  INT32 GetLastQueryDetails(QueryDetails* details) override;

  const QueryIdentity& identity() const { return identity_; }

 private:
  QueryIdentity identity_;
  QueryOutcome last_outcome_;
};

}  // namespace querylib
