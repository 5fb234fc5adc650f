// The query library's boundary: one exported C function and the query interface, called by
// slot. Shared by the library and by the program that loads it.
#pragma once

#include <win32/types.h>

// {259DFCC4-A0FA-4FB5-9DB2-FCF3D94521D3}
inline constexpr GUID IID_QueryService = {
    0x259DFCC4, 0xA0FA, 0x4FB5, {0x9D, 0xB2, 0xFC, 0xF3, 0xD9, 0x45, 0x21, 0xD3}};

// The object's table of slots, for callers that use it from C (the object's first word
// points to it; each entry takes the object as its first argument):
//   0 SetIdentity(object, uid, pid, key)
//   1 QueryPassword(object, server, digest, reserved)
//   2 the complete-object destructor: ends the object, leaves its memory allocated
//   3 the deleting destructor: ends the object and frees its memory
// The one virtual destructor, declared by ICloudScanEx after the two operations so that they
// keep slots 0 and 1, takes two entries on this ABI (the Itanium C++ ABI of GCC and Clang),
// where a Windows compiler makes one (a scalar deleting destructor taking a flag). A caller
// that frees the object calls slot 3; the program never does, the library's unloading ends it.
class ICloudScan {
 public:
  virtual INT32 SetIdentity(LPCWSTR uid, LPCWSTR pid, LPCWSTR key) = 0;
  virtual INT32 QueryPassword(LPCWSTR server, LPCWSTR digest, INT32 reserved) = 0;

 protected:
  ~ICloudScan() = default;
};

class ICloudScanEx : public ICloudScan {
 public:
  virtual ~ICloudScanEx() = default;
};

// What the last QueryPassword of an object found beyond its verdict code, for callers that
// ask for more than the code: the object from CreateObject(IID_QueryDetails) is the same
// query object, with one more slot after the destructor's two:
//   4 GetLastQueryDetails(object, details)
// QueryPassword's arguments, verdict codes and behaviour do not change.
// {6C0A5E3B-8F4D-4D2E-9B71-2E5C8A9D4F10}
inline constexpr GUID IID_QueryDetails = {
    0x6C0A5E3B, 0x8F4D, 0x4D2E, {0x9B, 0x71, 0x2E, 0x5C, 0x8A, 0x9D, 0x4F, 0x10}};

// Why a query gave no usable answer (kVerdictNoAnswer), in the groups a user can act on.
enum QueryFailure : INT32 {
  kFailureNone = 0,            // the verdict is an answer, or no query was made
  kFailureSetting = 1,         // a setting is wrong (which: in the reason); nothing was sent
  kFailureUnreachable = 2,     // the service could not be reached, or never answered
  kFailureIdentity = 3,        // the service's identity could not be verified (TLS)
  kFailureUnusableAnswer = 4,  // the service answered something unusable
};

inline constexpr UINT32 kQueryReasonLength = 256;

struct QueryDetails {
  UINT32 size;      // set by the caller to sizeof(QueryDetails)
  INT32 failure;    // a QueryFailure
  UINT64 count;     // how often the password was seen, when a leaked answer said; else 0
  UINT64 listSize;  // how many digests the service holds, when it said; else 0
  WCHAR reason[kQueryReasonLength];  // the full reason of a failure, terminated; else empty
};

class ICloudScanDetails : public ICloudScanEx {
 public:
  // Fills details (details->size must be at least sizeof(QueryDetails)); 0, or -1 for a
  // null or too small structure. Never holds the digest or anything derived from it.
  virtual INT32 GetLastQueryDetails(QueryDetails* details) = 0;
};

class IBaseUpdater {};

// Verdict codes of QueryPassword.
enum QueryVerdict : INT32 {
  kVerdictBadArgument = -1,
  kVerdictNotLeaked = 0,
  kVerdictLeaked = 1,
  kVerdictNoAnswer = 2,
};

// The export, looked up by name.
using CreateObjectFunction = HRESULT (*)(const GUID* riid, void** ppv);
inline constexpr const char kCreateObjectExportName[] = "CreateObject";
