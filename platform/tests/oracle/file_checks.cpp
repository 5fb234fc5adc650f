// Files and folders: MoveFileExW of files and folders, the creation dispositions and the
// error codes callers tell apart. Everything happens in a folder of its own under the
// current one, removed at the end.
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/oracle/oracle.h"

namespace {

using oracle::W;

// Takes digits from the low end and puts each in front, so 120 grows as "0", "20", "120". The loop
// tests at the bottom, so 0 still gives one digit, "0", and not an empty string.
std::u16string Number(unsigned long value) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value);
  return digits;
}

// A folder for the checks, named after the process.
const std::u16string& Root() {
  // Built on the first call and kept, so all paths of a run share one folder name, such as
  // oracle_files_4711 for process 4711. The name is relative and so depends on the current folder
  // staying the same. The cleanup in the last test spells the name a second time; change both
  // together.
  static const std::u16string root = u"oracle_files_" + Number(GetCurrentProcessId());
  return root;
}

// The name may hold a backslash of its own, which is how the checks reach below a folder that was
// never made.
std::u16string In(const char16_t* name) {
  return Root() + u"\\" + name;
}

// CREATE_ALWAYS replaces earlier contents instead of adding to them. The file is opened with no
// sharing, so the handle has to be closed before a later step opens, moves or deletes it. A short
// write counts as failure, too.
bool WriteBytes(const std::u16string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(W(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// A file that cannot be opened gives "(none)", so a comparison tells it from an empty file, which
// gives "". Only the first 64 bytes are read; the contents used here are three or four bytes long.
std::string ReadBytes(const std::u16string& path) {
  HANDLE file = CreateFileW(W(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  char buffer[64];
  DWORD count = 0;
  ReadFile(file, buffer, sizeof buffer, &count, nullptr);
  CloseHandle(file);
  return std::string(buffer, count);
}

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(W(path.c_str()));
  // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit among them, so it must be
  // ruled out before that bit is tested.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Gives 0 when the path exists. The last error is reset first so that a code left by an earlier
// call cannot be taken for this one's.
DWORD AttributesError(const std::u16string& path) {
  SetLastError(0);
  return GetFileAttributesW(W(path.c_str())) == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
}

}  // namespace

ORACLE_TEST(FoldersAreMadeOnce) {
  // The folder made here stays for the tests below, which write into it without creating it, so
  // this test has to run before them.
  ORACLE_CHECK(CreateDirectoryW(W(Root().c_str()), nullptr));
  SetLastError(0);
  ORACLE_CHECK(!CreateDirectoryW(W(Root().c_str()), nullptr));
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  SetLastError(0);
  // CreateDirectoryW makes only the last part of a path. With the folder "missing" absent, the
  // error is about the path and not about the name "sub".
  ORACLE_CHECK(!CreateDirectoryW(W(In(u"missing\\sub").c_str()), nullptr));
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

ORACLE_TEST(CreationDispositionsAndTheirErrors) {
  const std::u16string file = In(u"file.txt");
  ORACLE_CHECK(WriteBytes(file, "one"));
  SetLastError(0);
  // A refused CREATE_NEW reports ERROR_FILE_EXISTS, a different code from the ERROR_ALREADY_EXISTS
  // that the successful opens below leave behind.
  HANDLE again = CreateFileW(W(file.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ORACLE_CHECK(again == INVALID_HANDLE_VALUE);
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
  // CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed and say so.
  for (DWORD disposition : {static_cast<DWORD>(CREATE_ALWAYS), static_cast<DWORD>(OPEN_ALWAYS)}) {
    // The last error is read after a success here, so it must start at 0 for ERROR_ALREADY_EXISTS
    // to prove that this very call set it.
    SetLastError(0);
    HANDLE file_handle = CreateFileW(W(file.c_str()), GENERIC_WRITE, 0, nullptr, disposition,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    ORACLE_CHECK(file_handle != INVALID_HANDLE_VALUE);
    ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    if (file_handle != INVALID_HANDLE_VALUE) CloseHandle(file_handle);
  }
  SetLastError(0);
  // The folder is there and only the last name is missing: ERROR_FILE_NOT_FOUND. In the next case
  // a folder on the way is missing, which gives ERROR_PATH_NOT_FOUND.
  HANDLE missing = CreateFileW(W(In(u"none.txt").c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ORACLE_CHECK(missing == INVALID_HANDLE_VALUE);
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  SetLastError(0);
  HANDLE deeper = CreateFileW(W(In(u"none\\file.txt").c_str()), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ORACLE_CHECK(deeper == INVALID_HANDLE_VALUE);
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // GetFileAttributesW has to draw the same line between a missing name and a missing folder as
  // CreateFileW does.
  ORACLE_EQ(AttributesError(In(u"none.txt")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ORACLE_EQ(AttributesError(In(u"none\\file.txt")), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Reading at the end succeeds with nothing.
  HANDLE reader = CreateFileW(W(file.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ORACLE_EQ(GetFileSize(reader, nullptr), 0u);  // CREATE_ALWAYS above emptied it
  char byte = 0;
  // Starts at a value other than 0, so the check below shows that ReadFile stored the count
  // itself.
  DWORD count = 7;
  ORACLE_CHECK(ReadFile(reader, &byte, 1, &count, nullptr));
  ORACLE_EQ(count, 0u);
  CloseHandle(reader);
  // The reader shared the file for reading only, so it has to be closed before the file can be
  // deleted.
  ORACLE_CHECK(DeleteFileW(W(file.c_str())));
}

ORACLE_TEST(MoveFileExOfFilesAndFolders) {
  const std::u16string from = In(u"from.txt"), to = In(u"to.txt");
  ORACLE_CHECK(WriteBytes(from, "new"));
  ORACLE_CHECK(WriteBytes(to, "old"));
  SetLastError(0);
  ORACLE_CHECK(!MoveFileExW(W(from.c_str()), W(to.c_str()), 0));
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The refused move must leave the target's contents alone.
  ORACLE_EQ(ReadBytes(to), std::string("old"));
  // Onto its own name: nothing to do, and no error.
  ORACLE_CHECK(MoveFileExW(W(from.c_str()), W(from.c_str()), 0));
  ORACLE_EQ(ReadBytes(from), std::string("new"));
  ORACLE_CHECK(MoveFileExW(W(from.c_str()), W(to.c_str()), MOVEFILE_REPLACE_EXISTING));
  ORACLE_EQ(ReadBytes(to), std::string("new"));
  ORACLE_EQ(AttributesError(from), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  SetLastError(0);
  // The source went away with the move above, so the missing name reported here is the source and
  // not the new one.
  ORACLE_CHECK(!MoveFileExW(W(from.c_str()), W(In(u"other.txt").c_str()), 0));
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // A folder moves with what it holds, without MOVEFILE_REPLACE_EXISTING.
  const std::u16string folder = In(u"folder"), moved = In(u"moved");
  ORACLE_CHECK(CreateDirectoryW(W(folder.c_str()), nullptr));
  ORACLE_CHECK(WriteBytes(folder + u"\\inside.txt", "kept"));
  ORACLE_CHECK(MoveFileExW(W(folder.c_str()), W(moved.c_str()), 0));
  ORACLE_CHECK(IsFolder(moved));
  ORACLE_EQ(ReadBytes(moved + u"\\inside.txt"), std::string("kept"));
  ORACLE_EQ(AttributesError(folder), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ORACLE_CHECK(MoveFileExW(W(moved.c_str()), W(moved.c_str()), 0));
  ORACLE_CHECK(IsFolder(moved));
  // A file cannot replace a folder, and a folder is not deleted as a file.
  SetLastError(0);
  // The flag permits replacing a file, but not a folder. The failed move leaves to.txt in place,
  // which is why it can still be deleted below.
  ORACLE_CHECK(!MoveFileExW(W(to.c_str()), W(moved.c_str()), MOVEFILE_REPLACE_EXISTING));
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetLastError(0);
  ORACLE_CHECK(!DeleteFileW(W(moved.c_str())));
  ORACLE_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  ORACLE_CHECK(DeleteFileW(W((moved + u"\\inside.txt").c_str())));
  ORACLE_CHECK(DeleteFileW(W(to.c_str())));
  // The layer has no RemoveDirectoryW (the program never removes a folder).
  std::error_code ignored;
  // The name must match Root(), written here in narrow characters. Failures land in the error
  // code, so a folder that cannot be removed does not fail the test.
  std::filesystem::remove_all("oracle_files_" + std::to_string(GetCurrentProcessId()), ignored);
}
