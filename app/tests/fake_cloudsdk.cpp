// A stand-in for the query library, built in three forms:
//   FAKE_CLOUDSDK_GOOD       CreateObject hands out an object for IID_QueryService only;
//                            its QueryPassword answers kFakeVerdict.
//   FAKE_CLOUDSDK_LEAVES_NULL CreateObject exists but never sets the pointer.
//   FAKE_CLOUDSDK_NO_EXPORT  no CreateObject at all.
#include <cstring>

#include <querylib/cloud_scan.h>

#include "fake_cloudsdk.h"

#if defined(FAKE_CLOUDSDK_GOOD)

namespace {

class FakeCloudScan final : public ICloudScanEx, public IBaseUpdater {
 public:
  INT32 SetIdentity(LPCWSTR, LPCWSTR, LPCWSTR) override { return 0; }
  INT32 QueryPassword(LPCWSTR, LPCWSTR, INT32) override { return kFakeVerdict; }
};

FakeCloudScan g_object;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CreateObject(const GUID* riid,
                                                                       void** ppv) {
  if (std::memcmp(riid, &IID_QueryService, sizeof(GUID)) != 0) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  *ppv = static_cast<ICloudScan*>(&g_object);
  return S_OK;
}

#elif defined(FAKE_CLOUDSDK_LEAVES_NULL)

extern "C" __attribute__((visibility("default"))) HRESULT CreateObject(const GUID*, void**) {
  return S_OK;
}

#elif defined(FAKE_CLOUDSDK_NO_EXPORT)

extern "C" __attribute__((visibility("default"))) HRESULT CreateSomethingElse(const GUID*, void**) {
  return E_NOTIMPL;
}

#else
#error "choose a form of the fake library"
#endif
