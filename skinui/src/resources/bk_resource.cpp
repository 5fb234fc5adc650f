/*
 * Copies a "bkres" resource into a string by its stored size, so the data needs no terminator; on
 * failure it returns FALSE and leaves the output untouched.
 */
#include <skinui/bk_resource.h>

BOOL BkResource::LoadXml(UINT id, std::string& out) {
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(id), u"bkres");
  if (info == nullptr) return FALSE;
  DWORD size = SizeofResource(nullptr, info);
  if (size == 0) return FALSE;
  HGLOBAL data = LoadResource(nullptr, info);
  if (data == nullptr) return FALSE;
  const void* bytes = LockResource(data);
  if (bytes == nullptr) return FALSE;
  out.assign(static_cast<const char*>(bytes), size);
  return TRUE;
}
