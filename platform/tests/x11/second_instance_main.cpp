// A second instance: finds the window titled argv[1], restores it and brings it to the
// front. Exit code 0 when done, 2 when no window has the title, 1 on failure. With
// "--state TITLE" it only prints how the window stands: "visible=V iconic=I".
#include <cstdio>
#include <cstring>

#include <win32/windows.h>

#include "kernel/unicode.h"

int main(int argc, char** argv) {
  const bool state_only = argc == 3 && std::strcmp(argv[1], "--state") == 0;
  if (argc != 2 && !state_only) return 1;
  const std::u16string title = platform::Utf8ToUtf16(argv[argc - 1]);
  HWND found = FindWindowW(nullptr, title.c_str());
  if (!found) return 2;
  if (state_only) {
    std::printf("visible=%d iconic=%d\n", IsWindowVisible(found) ? 1 : 0, IsIconic(found) ? 1 : 0);
    return 0;
  }
  ShowWindow(found, SW_RESTORE);
  if (!SetForegroundWindow(found)) {
    std::fprintf(stderr, "SetForegroundWindow failed\n");
    return 1;
  }
  return 0;
}
