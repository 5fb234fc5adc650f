// A second instance: finds the window titled argv[1], restores it and brings it to the
// front. Exit code 0 when done, 2 when no window has the title, 1 on failure.
#include <cstdio>

#include <win32/windows.h>

#include "kernel/unicode.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::u16string title = platform::Utf8ToUtf16(argv[1]);
  HWND found = FindWindowW(nullptr, title.c_str());
  if (!found) return 2;
  ShowWindow(found, SW_RESTORE);
  if (!SetForegroundWindow(found)) {
    std::fprintf(stderr, "SetForegroundWindow failed\n");
    return 1;
  }
  return 0;
}
