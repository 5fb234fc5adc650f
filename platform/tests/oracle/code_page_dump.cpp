// Prints what WideCharToMultiByte and MultiByteToWideChar do with every character of the
// single-byte code pages, one character at a time, so that two runs (here and under Wine)
// can be compared line by line and Wine's run can be turned into the encoder's data
// (scripts/generate_best_fit.sh). For each code page:
//   cp <number>
//   d <byte> <unit> [invalid]          each byte decoded; "invalid" when
//                                      MB_ERR_INVALID_CHARS rejects it
//   e <unit> <bytes|-> <bytes|->       each BMP unit (no surrogates) encoded with best fit
//                                      and with WC_NO_BEST_FIT_CHARS; "-" for the default
//                                      character. Units that give the default character
//                                      both ways are left out.
// All numbers are hexadecimal.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <win32/windows.h>

#include "platform/headless.h"
#include "tests/support/test_environment.h"
#endif

namespace {

constexpr UINT kSingleByteCodePages[] = {874,   1250,  1251,  1252,  1253,  1254,
                                         1255,  1256,  1257,  1258,  20127, 20866,
                                         21866, 28591, 28592, 28595, 28597, 28605};

// The bytes of one unit in hexadecimal, or "-" when the default character was used.
std::string Encode(UINT code_page, WCHAR unit, DWORD flags) {
  char out[8] = {};
  BOOL used = FALSE;
  const int size = WideCharToMultiByte(code_page, flags, &unit, 1, out, sizeof out, nullptr, &used);
  if (size <= 0) return "!";  // the call failed
  if (used) return "-";
  std::string hex;
  for (int i = 0; i < size; ++i) {
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(out[i]));
    hex += byte;
  }
  return hex;
}

void DumpCodePage(UINT code_page) {
  std::printf("cp %u\n", code_page);
  for (unsigned value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    WCHAR unit = 0;
    const int size = MultiByteToWideChar(code_page, 0, &byte, 1, &unit, 1);
    WCHAR strict = 0;
    const bool invalid =
        MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, &byte, 1, &strict, 1) != 1;
    if (size != 1)
      std::printf("d %02X !\n", value);
    else
      std::printf("d %02X %04X%s\n", value, static_cast<unsigned>(unit), invalid ? " invalid" : "");
  }
  for (unsigned value = 0; value < 0x10000; ++value) {
    if (value >= 0xD800 && value <= 0xDFFF) continue;
    const auto unit = static_cast<WCHAR>(value);
    const std::string best_fit = Encode(code_page, unit, 0);
    const std::string round_trip = Encode(code_page, unit, WC_NO_BEST_FIT_CHARS);
    if (best_fit == "-" && round_trip == "-") continue;
    std::printf("e %04X %s %s\n", value, best_fit.c_str(), round_trip.c_str());
  }
}

}  // namespace

int main() {
#ifndef _WIN32
  testsupport::IsolateTestEnvironment();
  platform::headless::Use();
#endif
  for (UINT code_page : kSingleByteCodePages) DumpCodePage(code_page);
  return 0;
}
