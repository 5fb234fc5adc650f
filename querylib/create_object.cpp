// The library's one export.
#include <cstring>
#include <new>

#include "querylib/cloudscan.h"

extern "C" __attribute__((visibility("default"))) HRESULT CreateObject(const GUID* riid,
                                                                       void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The identifier is compared as 16 bytes, whatever the caller's copy looks like.
  const bool details = riid && std::memcmp(riid, &IID_QueryDetails, sizeof(GUID)) == 0;
  if (!details && (!riid || std::memcmp(riid, &IID_QueryService, sizeof(GUID)) != 0)) {
    return E_NOINTERFACE;
  }
  auto* object = new (std::nothrow) querylib::Cloudscan();
  if (!object) return E_OUTOFMEMORY;
  if (details) {
    *ppv = static_cast<ICloudScanDetails*>(object);
  } else {
    *ppv = static_cast<ICloudScanEx*>(object);
  }
  return S_OK;
}
