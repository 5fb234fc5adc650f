// The base of everything configured from an XML element: skins, style classes and elements.
#pragma once

#include <cstring>

#include <win32/windows.h>

class TiXmlElement;

class CBkObject {
 public:
  virtual ~CBkObject() = default;
  // True when `tag` is exactly this class's XML tag (byte comparison, whole string).
  virtual BOOL MatchesTag(LPCSTR tag) const = 0;
  virtual LPCSTR GetTagName() const = 0;
  // Applies every attribute of `element` in document order; unknown ones are skipped.
  virtual BOOL LoadFromXml(const TiXmlElement* element);
  // Applies one attribute (UTF-8 name and value as written). S_OK or S_FALSE when taken,
  // E_FAIL when the class does not know the name. `loading` is FALSE for run-time changes.
  virtual HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading);
};

// Declares MatchesTag and GetTagName for a class whose XML tag is `tag`.
#define BK_DECLARE_TAG(tag)                                               \
  static constexpr const char* kTagName = tag;                            \
  BOOL MatchesTag(LPCSTR candidate) const override {                      \
    return candidate != nullptr && std::strcmp(candidate, kTagName) == 0; \
  }                                                                       \
  LPCSTR GetTagName() const override {                                    \
    return kTagName;                                                      \
  }
