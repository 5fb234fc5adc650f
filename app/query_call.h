// One query as the query object hears it, and what runs it off the window's thread.
#pragma once

#include <string>

#include <querylib/cloud_scan.h>

// The calls of one query: SetIdentity (identity, "checkpass", digest), then QueryPassword
// (server, digest, 0). The texts are copies, so that a call on another thread depends on
// nothing its starter keeps.
struct QueryCall {
  ICloudScan* object = nullptr;
  std::u16string identity;
  std::u16string digest;  // lower case, as sent
  std::u16string server;
  // The same object through its details interface, when it was created through it.
  ICloudScanDetails* details = nullptr;
};

// What a query gave back: its verdict code and how often the password was seen (0 when
// the answer did not say, or the object has no details interface).
struct QueryAnswer {
  INT32 verdict = kVerdictNoAnswer;
  UINT64 count = 0;
};

// Makes the pair of calls on the query object, then asks the details of a leaked verdict;
// blocks until the query object returns.
QueryAnswer CallQueryObject(const QueryCall& call);

// Runs a query's calls away from the window's thread. The verdict comes back later, on the
// window's thread, to the check controller's OnQueryFinished.
class IQueryRunner {
 public:
  // False when the query could not be started (nothing will come back).
  virtual bool StartQuery(QueryCall call) = 0;

 protected:
  ~IQueryRunner() = default;
};
