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
