// CreateFileW and the file calls: dispositions, errors, sizes, stale handles, paths with
// backslashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <win32/windows.h>

#include "test_support.h"

namespace {

// Reads the whole file as raw bytes, past the Win32 calls under test. A file that cannot be opened
// gives an empty string, so a test that must tell a missing file from an empty one has to check
// for existence too.
std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream is a temporary, so the text is flushed and the file
// closed before the function returns.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(Files, WrittenBytesReadBackThroughABackslashPath) {
  TempFolder folder;
  // The file is written through this backslash path and checked through the native one, which
  // shows that both name the same file.
  std::u16string path = folder.backslashed(u"cloudsdk.dll");
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  // The data holds a zero byte in the middle, so code that treated it as a C string would stop
  // early. With the closing terminator sizeof gives 18: 1 + 10 + 1 + 5 + 1. The literal is split
  // because 'E' would otherwise be read as part of the hex escape.
  const char data[] =
      "\x7f"
      "ELF binary\0bytes";
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(out, data, sizeof data, &written, nullptr));
  EXPECT_EQ(written, sizeof data);
  EXPECT_TRUE(CloseHandle(out));
  EXPECT_EQ(Contents(folder.path() + "/cloudsdk.dll"), std::string(data, sizeof data));

  HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(in, nullptr), sizeof data);
  LARGE_INTEGER size{};
  EXPECT_TRUE(GetFileSizeEx(in, &size));
  EXPECT_EQ(size.QuadPart, static_cast<LONGLONG>(sizeof data));
  char back[64] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(in, back, sizeof back, &read, nullptr));
  EXPECT_EQ(read, sizeof data);  // fewer than asked at the end: still success
  EXPECT_EQ(std::string(back, read), std::string(data, sizeof data));
  // Reading at the end of the file succeeds with a count of 0. A loop that reads to the end must
  // therefore stop on the count and not wait for a failure.
  ASSERT_TRUE(ReadFile(in, back, sizeof back, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(CloseHandle(in));

  EXPECT_TRUE(DeleteFileW(path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/cloudsdk.dll"));
}

TEST(Files, DispositionsCreateOpenAndTruncateAsWin32Does) {
  // One row describes a disposition tried with or without the file present. The error is compared
  // on success as well, because some successful opens also report something through it.
  struct Case {
    const char* name;
    bool exists_before;
    DWORD disposition;
    bool succeeds;
    DWORD error;
    const char* contents_after;  // null: no file afterwards
  };
  // CREATE_ALWAYS and OPEN_ALWAYS succeed on a present file but set ERROR_ALREADY_EXISTS, which is
  // how a caller learns that the file was there. They differ in what is left: the first empties
  // the file, the second keeps "old". A refused call must leave the contents untouched.
  const std::vector<Case> cases = {
      {"create new, absent", false, CREATE_NEW, true, ERROR_SUCCESS, ""},
      {"create new, present", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
      {"create always, absent", false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
      {"create always, present", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {"open existing, absent", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"open existing, present", true, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
      {"open always, absent", false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"open always, present", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {"truncate existing, absent", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"truncate existing, present", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
      {"unknown disposition", true, 99, false, ERROR_INVALID_PARAMETER, "old"},
  };
  for (const Case& c : cases) {
    // Each row gets its own folder, so a file made by one row cannot change the outcome of the
    // next.
    TempFolder folder;
    std::string native = folder.path() + "/f.txt";
    if (c.exists_before) WriteText(native, "old");
    // The value is one that no row expects, so a successful open must itself set ERROR_SUCCESS
    // instead of leaving the old code in place.
    SetLastError(12345);
    HANDLE file = CreateFileW(Wide(native).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.succeeds) << c.name;
    // The error is read before the handle is closed, since CloseHandle is another kernel call that
    // could change it.
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (c.contents_after)
      EXPECT_EQ(Contents(native), c.contents_after) << c.name;
    else
      EXPECT_FALSE(std::filesystem::exists(native)) << c.name;
  }
}

TEST(Files, MissingFilesAndFoldersAreReportedApart) {
  TempFolder folder;
  struct Case {
    std::u16string path;
    DWORD error;
  };
  // If only the last name is missing, the error is ERROR_FILE_NOT_FOUND; if a folder on the way is
  // missing, it is ERROR_PATH_NOT_FOUND. Callers can use the difference to decide whether a folder
  // has to be created first.
  const std::vector<Case> cases = {
      {folder.backslashed(u"absent.txt"), ERROR_FILE_NOT_FOUND},
      {folder.backslashed(u"no folder\\absent.txt"), ERROR_PATH_NOT_FOUND},
      {u"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Opening, asking for attributes and deleting must agree on the error. It is cleared before
    // each call, so that one cannot pass on the code of the one before.
    SetLastError(0);
    EXPECT_EQ(CreateFileW(c.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << Narrow(c.path);
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error) << Narrow(c.path);
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(c.path.c_str()));
    EXPECT_EQ(GetLastError(), c.error) << Narrow(c.path);
  }
  // Creating in a missing folder is a missing path, too.
  std::u16string deep = folder.backslashed(u"no folder\\new.txt");
  // CREATE_ALWAYS makes the file but not the folders above it.
  EXPECT_EQ(CreateFileW(deep.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(Files, FoldersAndUnwritableFilesAreDeniedOrMarked) {
  TempFolder folder;
  EXPECT_EQ(GetFileAttributesW(folder.backslashed().c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // The folder exists, so the refusal must be ERROR_ACCESS_DENIED and not a missing file, both for
  // opening it as a file and for deleting it with the file call.
  EXPECT_EQ(CreateFileW(folder.backslashed().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(folder.backslashed().c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  std::string file = folder.path() + "/plain.txt";
  WriteText(file, "x");
  // FILE_ATTRIBUTE_NORMAL stands alone: it is expected when no other attribute applies, and gives
  // way to FILE_ATTRIBUTE_READONLY below.
  EXPECT_EQ(GetFileAttributesW(Wide(file).c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

  if (::geteuid() != 0) {  // permissions do not bind the super-user
    // This replaces the whole mode, leaving read permission for the owner and nothing else, so the
    // missing write permission is what has to show up as the read-only attribute.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(GetFileAttributesW(Wide(file).c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(CreateFileW(Wide(file).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
}

TEST(Files, HandlesOnlyDoWhatTheyWereOpenedFor) {
  TempFolder folder;
  std::string file = folder.path() + "/data.bin";
  WriteText(file, "abc");
  HANDLE reader = CreateFileW(Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Starting from 99 shows that a refused write sets the count to 0 instead of leaving it alone.
  DWORD count = 99;
  EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(count, 0u);
  OVERLAPPED overlapped{};
  char buffer[4];
  // The handle may read and the buffer is large enough, so the OVERLAPPED argument is what gets
  // the call refused, with ERROR_INVALID_PARAMETER rather than a denied access.
  EXPECT_FALSE(ReadFile(reader, buffer, 3, &count, &overlapped));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(reader);

  HANDLE writer =
      CreateFileW(Wide(file).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // The same rule the other way round: GENERIC_WRITE alone does not include reading.
  EXPECT_FALSE(ReadFile(writer, buffer, 3, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(writer);
}

TEST(Files, MoveFileExReplacesOnlyWhenAskedAndInOneStep) {
  TempFolder folder;
  const std::string from = folder.path() + "/new.bin", to = folder.path() + "/cloudsdk.dll";
  // The two files hold different text, so the contents show which of them a name or a handle
  // refers to.
  WriteText(from, "new");
  WriteText(to, "old");
  // Without the flag an existing target stays.
  EXPECT_FALSE(MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Contents(to), "old");
  // An open handle to the old file keeps reading the old bytes after the replacement.
  HANDLE old = CreateFileW(Wide(to).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
  ASSERT_NE(old, INVALID_HANDLE_VALUE);
  // The target name must pass to the new file while the old one lives on behind its open handle.
  // Overwriting the old file in place would change what that handle reads.
  EXPECT_TRUE(MoveFileExW(folder.backslashed(u"new.bin").c_str(),
                          folder.backslashed(u"cloudsdk.dll").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Contents(to), "new");
  EXPECT_FALSE(std::filesystem::exists(from));
  char buffer[4] = {};
  DWORD count = 0;
  // The first read through the old handle happens only after the replacement, so "old" cannot come
  // from an earlier read.
  EXPECT_TRUE(ReadFile(old, buffer, 3, &count, nullptr));
  EXPECT_EQ(std::string(buffer, count), "old");
  CloseHandle(old);
  // A missing source, and a folder in the target's place.
  EXPECT_FALSE(MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  std::filesystem::create_directory(folder.path() + "/sub");
  // The source was moved away above, so it is written again; otherwise the next call would fail
  // for a missing source and not for the folder in its way.
  WriteText(from, "x");
  // Permission to replace covers files only: a folder at the target is refused even with the flag.
  EXPECT_FALSE(MoveFileExW(Wide(from).c_str(), Wide(folder.path() + "/sub").c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Without the flag onto a free name: moved.
  EXPECT_TRUE(MoveFileExW(Wide(from).c_str(), Wide(folder.path() + "/free.bin").c_str(), 0));
  EXPECT_EQ(Contents(folder.path() + "/free.bin"), "x");
  EXPECT_FALSE(std::filesystem::exists(from));
}

TEST(Files, MoveFileExRenamesFoldersAndLeavesASelfMoveAlone) {
  TempFolder folder;
  const std::string dir = folder.path() + "/dir", moved = folder.path() + "/moved";
  std::filesystem::create_directory(dir);
  WriteText(dir + "/inside.txt", "kept");
  // A folder moves without MOVEFILE_REPLACE_EXISTING, with what it holds.
  EXPECT_TRUE(MoveFileExW(Wide(dir).c_str(), Wide(moved).c_str(), 0)) << GetLastError();
  // Reading the file under the new folder name shows that the contents moved along with the
  // folder.
  EXPECT_EQ(Contents(moved + "/inside.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir));
  // A folder onto an existing name is refused and both stay.
  std::filesystem::create_directory(dir);
  EXPECT_FALSE(MoveFileExW(Wide(moved).c_str(), Wide(dir).c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(std::filesystem::exists(moved + "/inside.txt"));
  // A file or folder moved onto its own name succeeds and stays.
  const std::string file = folder.path() + "/same.txt";
  WriteText(file, "same");
  // The target exists and the replace flag is missing, which is refused with ERROR_ALREADY_EXISTS
  // for two different names. A move onto itself has to be told apart from that case.
  EXPECT_TRUE(MoveFileExW(Wide(file).c_str(), Wide(file).c_str(), 0)) << GetLastError();
  EXPECT_EQ(Contents(file), "same");
  EXPECT_TRUE(MoveFileExW(Wide(moved).c_str(), Wide(moved).c_str(), 0)) << GetLastError();
  EXPECT_TRUE(std::filesystem::exists(moved + "/inside.txt"));
}

// A handle that is closed, made up or of another kind must be recognised as such, and not be used
// as if it named an open file.
TEST(Files, StaleAndForeignHandlesFailWithInvalidHandle) {
  TempFolder folder;
  std::u16string path = folder.backslashed(u"a.txt");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(file));

  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);  // a kernel object, but no file
  ASSERT_NE(mutex, nullptr);
  char buffer[4];
  DWORD count = 0;
  LARGE_INTEGER size{};
  // The five values are a closed file handle, the two usual "no handle" values, a live handle of
  // the wrong kind and a number that no call here returned. The mutex shows that being a valid
  // kernel object is not enough for the file calls.
  for (HANDLE bad : {file, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr), mutex,
                     reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x12345))}) {
    SetLastError(0);
    EXPECT_FALSE(ReadFile(bad, buffer, 4, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(WriteFile(bad, buffer, 4, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(GetFileSizeEx(bad, &size));
  }
  EXPECT_TRUE(CloseHandle(mutex));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(file));  // closed twice
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A new file never takes over the old handle's value.
  HANDLE again = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // A copy of the old handle kept somewhere therefore stays invalid, instead of quietly reaching
  // the new file.
  EXPECT_NE(again, file);
  CloseHandle(again);
}

TEST(Files, SizesBeyondFourGigabytesUseTheHighPart) {
  TempFolder folder;
  std::string file = folder.path() + "/sparse.bin";
  WriteText(file, "");
  std::error_code error;
  // Extending an empty file sets its size without writing the data, so the test needs no five
  // gigabytes of disk where sparse files are supported. Where the size is refused, the test is
  // skipped rather than failed.
  std::filesystem::resize_file(file, (5ull << 30) + 7, error);
  if (error) GTEST_SKIP() << "no sparse files here";
  HANDLE handle =
      CreateFileW(Wide(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD high = 0;
  // The size is 5 GiB + 7. One whole 4 GiB goes into the high part, which leaves 1 GiB + 7 for the
  // returned low part. A caller who ignored the high part would take the file for one of about 1
  // GiB.
  EXPECT_EQ(GetFileSize(handle, &high), (1u << 30) + 7);
  EXPECT_EQ(high, 1u);
  LARGE_INTEGER size{};
  EXPECT_TRUE(GetFileSizeEx(handle, &size));
  EXPECT_EQ(size.QuadPart, static_cast<LONGLONG>((5ull << 30) + 7));
  CloseHandle(handle);
}

TEST(Files, FilePointerMovesAndEnvironmentReads) {
  TempFolder folder;
  std::string file = folder.path() + "/seek.bin";
  WriteText(file, "0123456789");
  HANDLE handle =
      CreateFileW(Wide(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SetFilePointer(handle, 4, nullptr, FILE_BEGIN), 4u);
  // The file has ten bytes, so one back from the end is position 9. The call returns the new
  // position counted from the start, and the read below gets the last digit from there.
  EXPECT_EQ(SetFilePointer(handle, -1, nullptr, FILE_END), 9u);
  char c = 0;
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(handle, &c, 1, &read, nullptr));
  EXPECT_EQ(c, '9');
  // A position before the start of the file is refused, and the return value is the failure marker
  // instead of a position.
  EXPECT_EQ(SetFilePointer(handle, -100, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  CloseHandle(handle);

  // The variable is changed through this helper rather than directly, so that the test does not
  // alter the environment for others.
  ScopedEnvironment environment;
  environment.Set("KERNEL_TEST_VALUE", "127.0.0.1:9");
  char16_t buffer[32];
  EXPECT_EQ(GetEnvironmentVariableW(u"KERNEL_TEST_VALUE", buffer, 32), 11u);
  EXPECT_EQ(std::u16string(buffer), u"127.0.0.1:9");
  // Five units are too few, so the call returns the size needed, now with the terminator: 11 + 1 =
  // 12. A result larger than the size passed in thus means that the buffer was too small.
  EXPECT_EQ(GetEnvironmentVariableW(u"KERNEL_TEST_VALUE", buffer, 5), 12u);
  environment.Set("KERNEL_TEST_VALUE", std::nullopt);
  // Here 0 means that the variable is not set, which the last error confirms.
  EXPECT_EQ(GetEnvironmentVariableW(u"KERNEL_TEST_VALUE", buffer, 32), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(Files, CreateDirectoryReportsExistingAndMissingParents) {
  TempFolder folder;
  std::u16string made = folder.backslashed(u"made");
  EXPECT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
  EXPECT_EQ(GetFileAttributesW(made.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // Making the same folder again fails, so a caller who only wants it to exist has to accept
  // ERROR_ALREADY_EXISTS.
  EXPECT_FALSE(CreateDirectoryW(made.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last name of the path is created. Because "a" is missing, "a\b" is refused, and a
  // caller has to make the levels one by one from the top.
  EXPECT_FALSE(CreateDirectoryW(folder.backslashed(u"a\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
