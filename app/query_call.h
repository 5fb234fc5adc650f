// One query as the query object hears it, and what runs it off the window's thread.
#pragma once

#include <string>

#include <querylib/cloud_scan.h>

// The calls of one query: SetIdentity (identity, "checkpass", digest), then QueryPassword
// (server, digest, 0), then SetIdentity (identity, "checkpass", "") so that the object keeps
// no copy of the digest. The texts are copies, so that a call on another thread depends on
// nothing its starter keeps.
struct QueryCall {
  ICloudScan* object = nullptr;
  ICloudScanDetails* details = nullptr;  // the same object, when it tells details; may be null
  std::u16string identity;
  std::u16string digest;  // lower case, as sent
  std::u16string server;
};

// A query's verdict code and what the query object said about it.
struct QueryResult {
  INT32 verdict = kVerdictNoAnswer;
  QueryFailure failure = kFailureNone;  // why there was no usable answer
  UINT64 listSize = 0;                  // digests the service holds, when it said
  UINT64 count = 0;                     // how often a leaked password was seen, when said
  std::u16string reason;                // the full reason of a failure
};

// Makes the pair of calls on the query object, then asks for the details when the object
// tells them; blocks until the query object returns.
QueryResult CallQueryObject(const QueryCall& call);

// Runs a query's calls away from the window's thread. The verdict comes back later, on the
// window's thread, to the check controller's OnQueryFinished.
class IQueryRunner {
 public:
  // False when the query could not be started (nothing will come back).
  virtual bool StartQuery(QueryCall call) = 0;
  // A query is coming (a password is being typed) or starts now: whatever the query object
  // needs is made ready, once, so that the object the controller reads is in place.
  virtual void PrepareQueries() {}

 protected:
  ~IQueryRunner() = default;
};
