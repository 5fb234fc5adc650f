// Starts a program on the X display and watches it from outside, as a user's screen would:
// the time from exec until its first top-level window is mapped, the time of the last
// drawing into its windows before they settle (DAMAGE events), and its peak and current
// resident memory once settled. Prints one line of figures:
//   startup_probe [--settle-ms N] [--timeout-ms N] -- PROGRAM ARGS...
// Drawing has settled after N ms without any (default 250, below a caret's blink time).
// Output: "mapped_ms=M drawn_ms=D hwm_kb=H rss_kb=R draws=N" (drawn_ms is the mapped time
// when nothing was drawn after the map). Exit code 1 when the window never showed.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long StatusField(pid_t pid, const char* name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(name) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return -1;
}

// A window may go away before it is watched; that is no failure of the probe.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int settle_ms = 250, timeout_ms = 10000;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string arg = argv[first];
    if (arg == "--") {
      ++first;
      break;
    }
    if (arg == "--settle-ms" && first + 1 < argc) {
      settle_ms = std::atoi(argv[++first]);
    } else if (arg == "--timeout-ms" && first + 1 < argc) {
      timeout_ms = std::atoi(argv[++first]);
    } else {
      std::fprintf(stderr, "usage: startup_probe [--settle-ms N] [--timeout-ms N] -- PROGRAM\n");
      return 2;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "startup_probe: no program given\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup_probe: cannot open the display\n");
    return 2;
  }
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "startup_probe: the display has no DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const double start = NowMs();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[first], argv + first);
    _exit(127);
  }

  double mapped = -1, drawn = -1, last_activity = start;
  int draws = 0;
  std::vector<Damage> damages;
  const int fd = ConnectionNumber(display);
  for (;;) {
    const double now = NowMs();
    if (now - start > timeout_ms) break;
    if (mapped >= 0 && now - last_activity >= settle_ms) break;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const double at = NowMs();
      if (event.type == CreateNotify) {
        // Watched from creation, so that drawing right after the map is not missed.
        damages.push_back(
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles));
        XSync(display, False);
      } else if (event.type == MapNotify && !event.xmap.override_redirect && mapped < 0) {
        mapped = at;
        last_activity = at;
      } else if (event.type == damage_event + XDamageNotify && mapped >= 0) {
        drawn = at;
        last_activity = at;
        ++draws;
      }
    }
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 20);
  }

  int code = 0;
  if (mapped < 0) {
    std::fprintf(stderr, "startup_probe: no window was mapped\n");
    code = 1;
  } else {
    if (drawn < 0) drawn = mapped;
    const long hwm = StatusField(child, "VmHWM");
    const long rss = StatusField(child, "VmRSS");
    std::printf("mapped_ms=%.2f drawn_ms=%.2f hwm_kb=%ld rss_kb=%ld draws=%d\n", mapped - start,
                drawn - start, hwm, rss, draws);
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  XCloseDisplay(display);
  return code;
}
