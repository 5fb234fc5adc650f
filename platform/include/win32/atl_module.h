// The module object: the program's instance handle from Init to Term.
#pragma once

#include <win32/windows.h>

namespace ATL {

class CComModule {
 public:
  virtual ~CComModule() = default;
  // `object_map` and `library_id` are accepted for the framework's calls; this platform
  // registers no COM objects.
  HRESULT Init(void* object_map, HINSTANCE instance, const GUID* library_id = nullptr) {
    (void)object_map;
    (void)library_id;
    m_hInst = instance ? instance : ::GetModuleHandleW(nullptr);
    m_hInstResource = m_hInst;
    return S_OK;
  }
  void Term() {
    m_hInst = nullptr;
    m_hInstResource = nullptr;
  }
  HINSTANCE GetModuleInstance() const { return m_hInst; }
  HINSTANCE GetResourceInstance() const { return m_hInstResource; }
  HINSTANCE m_hInst = nullptr;
  HINSTANCE m_hInstResource = nullptr;
};

}  // namespace ATL

namespace WTL {

class CAppModule : public ATL::CComModule {};

}  // namespace WTL
