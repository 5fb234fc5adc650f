/*
 * Feeds an XML element's attributes one by one to ApplyAttribute and ignores rejections; this base
 * version rejects every name, leaving recognition to overrides.
 */
#include <skinui/bk_object.h>

#include <tinyxml.h>

BOOL CBkObject::LoadFromXml(const TiXmlElement* element) {
  if (element == nullptr) return TRUE;
  for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next()) {
    ApplyAttribute(attribute->Name(), attribute->Value(), TRUE);
  }
  return TRUE;
}

HRESULT CBkObject::ApplyAttribute(LPCSTR, LPCSTR, BOOL) {
  return E_FAIL;
}
