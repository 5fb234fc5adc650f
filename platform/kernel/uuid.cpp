// Random UUIDs from libuuid and their lower-case text form.
#include <uuid/uuid.h>

#include <cstdio>
#include <new>

#include <win32/kernel.h>

RPC_STATUS WINAPI UuidCreate(UUID* Uuid) {
  if (!Uuid) return RPC_S_INVALID_ARG;
  uuid_t bytes;
  uuid_generate_random(bytes);
  // The text's byte order: the first three fields big-endian.
  Uuid->Data1 =
      (DWORD{bytes[0]} << 24) | (DWORD{bytes[1]} << 16) | (DWORD{bytes[2]} << 8) | DWORD{bytes[3]};
  // Bytes 12 34 become 0x1234 whatever the machine's byte order, so UuidToStringW prints the bytes
  // in the order they were generated.
  Uuid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  Uuid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) Uuid->Data4[i] = bytes[8 + i];
  return RPC_S_OK;
}

RPC_STATUS WINAPI UuidToStringW(const UUID* Uuid, RPC_WSTR* StringUuid) {
  if (!Uuid || !StringUuid) return RPC_S_INVALID_ARG;
  // 32 hex digits, 4 hyphens and the terminator.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned>(Uuid->Data1), Uuid->Data2, Uuid->Data3, Uuid->Data4[0],
                Uuid->Data4[1], Uuid->Data4[2], Uuid->Data4[3], Uuid->Data4[4], Uuid->Data4[5],
                Uuid->Data4[6], Uuid->Data4[7]);
  // The caller owns this array and releases it with RpcStringFreeW, whose delete[] matches this
  // new[]. On failure *StringUuid is left unchanged.
  auto* wide = new (std::nothrow) WCHAR[37];
  if (!wide) return RPC_S_OUT_OF_MEMORY;
  // All 37 characters are copied, so the terminator comes along; the text is ASCII, so widening
  // each char is a full conversion.
  for (int i = 0; i < 37; ++i) wide[i] = static_cast<WCHAR>(text[i]);
  *StringUuid = wide;
  return RPC_S_OK;
}

RPC_STATUS WINAPI RpcStringFreeW(RPC_WSTR* String) {
  if (!String) return RPC_S_INVALID_ARG;
  // Deleting null does nothing, and the pointer is cleared afterwards, so a second call on the
  // same variable has no effect.
  delete[] * String;
  *String = nullptr;
  return RPC_S_OK;
}
