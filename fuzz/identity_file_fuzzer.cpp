// The client identity file (ARGUID.GIF in the History folder) holding any bytes, read in
// the UTF-8 or the GBK code page.
//
// Input: a byte picks the code page (even UTF-8, odd GBK), the rest is the file.
//
// Beyond "no crash": the text read stops before any zero byte; a stored text of 18 or more
// characters is the identity, unchanged; a shorter one is replaced by a fresh identity
// (8-4-4 lower-case hexadecimal digits) that the file then holds; in UTF-8, a text read,
// written and read again is the same text.
#include <cstdint>
#include <string>

#include <win32/windows.h>

#include "client_identity.h"
#include "fuzz/support/charsets.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_file.h"
#include "tests/support/test_environment.h"

namespace {

constexpr const char* kTarget = "identity_file";
using fuzzing::Expect;

bool FreshIdentity(const std::u16string& identity) {
  if (identity.size() != 18) return false;
  for (std::size_t i = 0; i < identity.size(); ++i) {
    const char16_t c = identity[i];
    const bool hyphen = i == 8 || i == 13;
    if (hyphen ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

std::u16string IdentityFilePath() {
  WCHAR folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_HISTORY, TRUE)) {
    fuzzing::PropertyFailed(kTarget, "no History folder");
  }
  return std::u16string(folder) + u"/ARGUID.GIF";
}

void WriteBytes(const std::u16string& path, std::string_view bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  Expect(file != INVALID_HANDLE_VALUE, kTarget, "cannot write the identity file");
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testsupport::IsolateTestEnvironment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::u16string path = IdentityFilePath();
  static const fuzzing::ScratchFile again("again.txt");
  static const std::u16string again_path(again.path().begin(), again.path().end());
  fuzzing::FuzzInput input(data, size);
  const bool gbk = input.Flag();
  fuzzing::UseCharset(gbk ? fuzzing::Charset::kGbk : fuzzing::Charset::kUtf8);
  WriteBytes(path, input.Rest());

  std::u16string stored;
  Expect(ReadFileText(path, stored), kTarget, "an existing identity file is not read");
  Expect(stored.find(u'\0') == std::u16string::npos, kTarget, "the text read holds a zero");

  if (!gbk) {
    Expect(WriteFileText(again_path, stored), kTarget, "a text cannot be written");
    std::u16string reread;
    Expect(ReadFileText(again_path, reread) && reread == stored, kTarget,
           "a UTF-8 text written reads back differently");
  }

  const std::u16string identity = GetClientIdentity();
  if (stored.size() >= 18) {
    Expect(identity == stored, kTarget, "a stored identity was not used unchanged");
  } else {
    Expect(FreshIdentity(identity), kTarget, "a new identity of the wrong form");
    std::u16string kept;
    Expect(ReadFileText(path, kept) && kept == identity, kTarget,
           "the file does not hold the new identity");
  }
  return 0;
}
