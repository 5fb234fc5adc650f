// Win32 kernel functions of the platform layer: errors, code pages, files, special folders,
// UUIDs, resources, modules, synchronisation, time, strings and global memory.
//
// Where the layer departs from Windows:
// - Paths given to any function here may use '\\' or '/'; '\\' is taken as '/'. Paths handed
//   back (GetModuleFileNameW, SHGetSpecialFolderPathW) use '/'. File names are UTF-8 on disk.
// - The ANSI code page (CP_ACP, CP_THREAD_ACP) is the character set of the locale named by
//   the environment (LC_ALL, then LC_CTYPE, then LANG), fixed at first use.
// - Special folders: see SHGetSpecialFolderPathW.
// - Named mutexes are exclusive locks on lock files in /tmp/checkpass-<uid> (whatever the
//   environment; CHECKPASS_LOCK_DIR names another private folder for tests); a second
//   holder is told ERROR_ALREADY_EXISTS. Nobody waits on them.
#pragma once

// Types are declared as Win32 declares them (typedef struct tagX {...} X, *PX).
// NOLINTBEGIN(modernize-use-using)

#include <cstring>

#include <win32/types.h>

// ---------------------------------------------------------------------------------------
// Errors (the codes beyond those of types.h that the kernel part reports)

#define ERROR_NOT_LOCKED 158L
#define ERROR_DISK_FULL 112L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_ENVVAR_NOT_FOUND 203L

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

// ---------------------------------------------------------------------------------------
// Code pages

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// cbMultiByte / cchWideChar of -1: the input is NUL-terminated and the NUL is converted (and
// counted) too. An output size of 0 asks for the size needed. Too small an output fails with
// ERROR_INSUFFICIENT_BUFFER. Invalid UTF-8 input becomes U+FFFD per maximal bad sequence;
// a byte the ANSI set cannot decode becomes '?' (failure with ERROR_NO_UNICODE_TRANSLATION
// under MB_ERR_INVALID_CHARS). Double-byte sets are decoded character by character, a lead
// byte without a valid trail byte counting as one bad byte. Code pages accepted:
// CP_ACP, CP_THREAD_ACP, CP_OEMCP (all the ANSI set), CP_UTF8 and the numbers GetACP() can
// return (936, 950, 932, 949, 1252, 28591, 20127, ...).
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
// A character the target set cannot hold becomes its Windows best fit (code page 936 and the
// single-byte Windows sets; off under WC_NO_BEST_FIT_CHARS), else lpDefaultChar (its first
// character) when given, otherwise '?', once for each UTF-16 unit (a surrogate pair gives
// two), and *lpUsedDefaultChar is set TRUE. For CP_UTF8, lpDefaultChar and
// lpUsedDefaultChar must be null (ERROR_INVALID_PARAMETER), and a lone surrogate becomes
// U+FFFD.
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);
// The Windows number of the ANSI set: 65001 for UTF-8 (also for an ASCII locale such as
// "C", which counts as UTF-8), 936 for GBK (also when the locale says GB2312), 950 for Big5,
// ...; the number of a set without one is 0.
UINT WINAPI GetACP();
// TRUE when the byte starts a two-byte character of the ANSI set (FALSE for UTF-8 and
// single-byte sets).
BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2
// LeadByte holds up to five ranges of lead bytes as first, last pairs, ended by a pair of
// zeros.
struct CPINFO {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
};
typedef CPINFO* LPCPINFO;
// The set's longest character in bytes, its default character ('?') and its lead bytes, so
// that a caller walking many bytes asks once. FALSE (ERROR_INVALID_PARAMETER) for a code page
// without a set, or for a set whose lead bytes take more than five ranges.
BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo);

// ---------------------------------------------------------------------------------------
// Files

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* PSECURITY_ATTRIBUTES;

// Only synchronous I/O exists: the OVERLAPPED argument must be null.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;

// Failure: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_FILE_EXISTS (CREATE_NEW) or ERROR_INVALID_PARAMETER.
// CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with ERROR_ALREADY_EXISTS.
// Share modes are accepted and not enforced.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// INVALID_FILE_SIZE on failure (and GetLastError() != NO_ERROR).
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod);
// Closes a file or mutex handle; a stale handle fails with ERROR_INVALID_HANDLE.
BOOL WINAPI CloseHandle(HANDLE hObject);
BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
#define MOVEFILE_REPLACE_EXISTING 0x00000001
// Renames a file within its file system. With MOVEFILE_REPLACE_EXISTING an existing target
// is replaced in one step (rename(2)): a process that has the old file open or mapped keeps
// its copy. Without it an existing target fails with ERROR_ALREADY_EXISTS. Other flags are
// ignored.
BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
// FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_READONLY for files the user cannot
// write, FILE_ATTRIBUTE_NORMAL for other files; INVALID_FILE_ATTRIBUTES when missing.
DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);

// The variable's value; the result is the length copied (without the NUL), or the size
// needed (with the NUL) when nSize is too small, or 0 with ERROR_ENVVAR_NOT_FOUND.
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);

// ---------------------------------------------------------------------------------------
// Special folders

#define CSIDL_TEMPLATES 0x0015
#define CSIDL_HISTORY 0x0022
#define CSIDL_FLAG_CREATE 0x8000

// lpszPath receives MAX_PATH units at most. Only CSIDL_TEMPLATES and CSIDL_HISTORY exist:
// - Templates: the XDG templates folder (XDG_TEMPLATES_DIR of
//   $XDG_CONFIG_HOME/user-dirs.dirs, default ~/.config) when it exists; otherwise
//   $XDG_DATA_HOME/checkpass/Templates (default ~/.local/share), made with mode 0700.
// - History: $XDG_STATE_HOME/checkpass/History (default ~/.local/state), made with mode 0700.
// The private folders are made whether or not fCreate is set, so that they exist on a fresh
// account. FALSE when HOME is unset or the folder cannot be had.
BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR lpszPath, int csidl, BOOL fCreate);

// ---------------------------------------------------------------------------------------
// UUIDs

typedef LONG RPC_STATUS;
typedef WCHAR* RPC_WSTR;
#define RPC_S_OK 0
#define RPC_S_OUT_OF_MEMORY 14
#define RPC_S_INVALID_ARG 87
#define RPC_S_UUID_LOCAL_ONLY 1824

// A random (version 4) UUID.
RPC_STATUS WINAPI UuidCreate(UUID* Uuid);
// The 36-character lower-case text "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; free with
// RpcStringFreeW.
RPC_STATUS WINAPI UuidToStringW(const UUID* Uuid, RPC_WSTR* StringUuid);
RPC_STATUS WINAPI RpcStringFreeW(RPC_WSTR* String);

// ---------------------------------------------------------------------------------------
// Resources (compiled into the program; see cmake/Resources.cmake)

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

// The layout of an RT_GROUP_ICON resource: a GRPICONDIR followed by idCount entries; each
// entry's nId is the integer name of an RT_ICON resource holding that image (the icon
// file's image bytes, a DIB or a PNG).
#pragma pack(push, 2)
struct GRPICONDIRENTRY {
  BYTE bWidth;   // 0 means 256
  BYTE bHeight;  // 0 means 256
  BYTE bColorCount;
  BYTE bReserved;
  WORD wPlanes;
  WORD wBitCount;
  DWORD dwBytesInRes;
  WORD nId;
};
struct GRPICONDIR {
  WORD idReserved;  // 0
  WORD idType;      // 1 for icons
  WORD idCount;
  GRPICONDIRENTRY idEntries[1];
};
#pragma pack(pop)
static_assert(sizeof(GRPICONDIRENTRY) == 14, "resource layout");

// hModule null, or the program's own handle, means the program. Integer or string names and
// types; string names and types compare without case. Failure: null with
// ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_INVALID_HANDLE.
HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
// The resource's bytes: read-only, alive for the whole process.
LPVOID WINAPI LockResource(HGLOBAL hResData);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL WINAPI FreeResource(HGLOBAL hResData);

// ---------------------------------------------------------------------------------------
// Modules

// Unlike Windows' INT_PTR-returning form, FARPROC is void (*)(): the one function pointer
// type that the compiler lets callers cast to their real signature without a warning.
typedef void(WINAPI* FARPROC)();
typedef void(WINAPI* PROC)();

// System modules ("user32.dll", "msimg32.dll"; names without case, ".dll" may be left out)
// answer from the layer's registry of exports; "uxtheme.dll" never loads. Any other name is
// a shared library loaded with dlopen; a relative name is first looked for in the folder set
// by SetDllDirectoryW. Loading the same library again returns the same handle and counts.
// Failure: null with ERROR_MOD_NOT_FOUND.
HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
// Failure: null with ERROR_PROC_NOT_FOUND or ERROR_INVALID_HANDLE.
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// Null: the program. Otherwise a registered system module or a library this process loaded
// (by full path or by file name); null with ERROR_MOD_NOT_FOUND.
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
// The path with '/' (the program's from /proc/self/exe); the result is the length copied;
// a too small buffer gets the truncated, terminated path, the result nSize and
// ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
// Null or "" clears the folder.
BOOL WINAPI SetDllDirectoryW(LPCWSTR lpPathName);

// ---------------------------------------------------------------------------------------
// Synchronisation

// Returns a handle also when the mutex is already held (by this or another process); then
// GetLastError() is ERROR_ALREADY_EXISTS, otherwise ERROR_SUCCESS. Null on failure.
HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                           LPCWSTR lpName);
BOOL WINAPI ReleaseMutex(HANDLE hMutex);

// A recursive lock that the caller allocates; the storage holds the lock itself.
struct CRITICAL_SECTION {
  alignas(16) unsigned char Opaque[64];
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

inline LONG WINAPI InterlockedIncrement(LONG volatile* addend) {
  return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
inline LONG WINAPI InterlockedDecrement(LONG volatile* addend) {
  return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST);
}

// ---------------------------------------------------------------------------------------
// Process, threads and time

// Reports 6.1 (major in the low byte, minor in the next, build in the high word).
DWORD WINAPI GetVersion();

// Language identifiers: the primary language in the low 10 bits, the sublanguage above.
#define MAKELANGID(primary, sub) static_cast<LANGID>(((sub) << 10) | (primary))
#define PRIMARYLANGID(langid) static_cast<WORD>((langid)&0x3ff)
#define SUBLANGID(langid) static_cast<WORD>((langid) >> 10)
#define LANG_CHINESE 0x04
#define LANG_ENGLISH 0x09
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_CHINESE_TRADITIONAL 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#define SUBLANG_CHINESE_HONGKONG 0x03
#define SUBLANG_CHINESE_SINGAPORE 0x04
#define SUBLANG_CHINESE_MACAU 0x05
// The language of the texts the system itself shows (menu items of its controls): from the
// messages locale (LC_ALL, LC_MESSAGES, LANG), Chinese for zh_* (traditional for zh_TW,
// zh_HK, zh_MO), English (United States) otherwise.
LANGID WINAPI GetUserDefaultUILanguage();
DWORD WINAPI GetCurrentThreadId();
DWORD WINAPI GetCurrentProcessId();
// Milliseconds since an arbitrary start (monotonic); wraps after 49.7 days.
DWORD WINAPI GetTickCount();
ULONGLONG WINAPI GetTickCount64();
void WINAPI Sleep(DWORD dwMilliseconds);

// ---------------------------------------------------------------------------------------
// Strings

// Optional '-', then decimal digits up to the first other character; none gives 0. Values
// beyond 32 bits wrap.
int WINAPI StrToIntA(LPCSTR lpSrc);
int WINAPI StrToIntW(LPCWSTR lpSrc);
// Null pointers count as empty strings.
int WINAPI lstrlenA(LPCSTR lpString);
int WINAPI lstrlenW(LPCWSTR lpString);
// <0, 0, >0 by UTF-16 unit values (no linguistic order); lstrcmpiW first folds the letters
// of ASCII and Latin-1 to lower case.
int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
// Copies at most iMaxLength - 1 units and always terminates (when iMaxLength > 0).
LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);

// a * b / c rounded to nearest, -1 when c is 0 or the result does not fit.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

#define CopyMemory(d, s, n) std::memcpy((d), (s), (n))
#define MoveMemory(d, s, n) std::memmove((d), (s), (n))
#define FillMemory(d, n, v) std::memset((d), (v), (n))
#define ZeroMemory(d, n) std::memset((d), 0, (n))

// ---------------------------------------------------------------------------------------
// Global memory

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GMEM_FIXED: the handle is the block's address. GMEM_MOVEABLE: a checked handle whose
// address GlobalLock gives. Null with ERROR_NOT_ENOUGH_MEMORY on failure.
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
LPVOID WINAPI GlobalLock(HGLOBAL hMem);
// FALSE once the lock count is back at 0 (GetLastError() NO_ERROR then).
BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
// Null on success, the handle on failure (ERROR_INVALID_HANDLE).
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
SIZE_T WINAPI GlobalSize(HGLOBAL hMem);

// NOLINTEND(modernize-use-using)
