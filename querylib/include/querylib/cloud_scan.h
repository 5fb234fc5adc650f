// The query library's boundary: one exported C function and the query interface, called by
// slot. Shared by the library and by the program that loads it.
#pragma once

#include <win32/types.h>

// {259DFCC4-A0FA-4FB5-9DB2-FCF3D94521D3}
inline constexpr GUID IID_QueryService = {
    0x259DFCC4, 0xA0FA, 0x4FB5, {0x9D, 0xB2, 0xFC, 0xF3, 0xD9, 0x45, 0x21, 0xD3}};

// Slot 0 SetIdentity, slot 1 QueryPassword. The destructor (slot 2) is declared by
// ICloudScanEx so that the table keeps this order.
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
typedef HRESULT (*CreateObjectFunction)(const GUID* riid, void** ppv);
inline constexpr const char kCreateObjectExportName[] = "CreateObject";
