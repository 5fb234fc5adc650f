// The program's entry point. The main window is not part of this build yet.
#include <cstdio>

int main() {
  std::fputs("checkpass: the main window is not built yet\n", stderr);
  return 1;
}
