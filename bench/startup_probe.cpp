// Starts a program on the X display and watches it from outside, as a user's screen would:
// the time from exec until its first top-level window is mapped, the time of the last
// drawing into its windows before they settle (DAMAGE events), its peak and current
// resident memory and its proportional set size once settled and, with --keys, the time
// from each of K typed letters (XTEST, to the focused window) until its first drawing.
// Prints one line of figures:
//   startup_probe [--settle-ms N] [--timeout-ms N] [--keys K] -- PROGRAM ARGS...
// Drawing has settled after N ms without any (default 250, below a caret's blink time).
// Output: "mapped_ms=M drawn_ms=D hwm_kb=H rss_kb=R pss_kb=P draws=N" and, with keys,
// " key_us=L" (the median; drawn_ms is the mapped time when nothing was drawn after the
// map). Exit code 1 when the window never showed.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <csignal>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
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

// The proportional set size (kB) from smaps_rollup: shared pages split among their users.
long ProportionalSetSize(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line))
    if (line.rfind("Pss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  return -1;
}

// Waits for the next DAMAGE event (or `limit_ms`); its time, or -1.
double NextDamage(Display* display, int damage_event, double limit_ms) {
  const double start = NowMs();
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_event + XDamageNotify) return NowMs();
    }
    const double left = limit_ms - (NowMs() - start);
    if (left <= 0) return -1;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left) + 1);
  }
}

// Leaves `ms` for the window to finish what a key started, taking in its events.
void Drain(Display* display, double ms) {
  const double start = NowMs();
  while (NowMs() - start < ms) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, 5);
  }
}

// Types `count` letters, each pressed and released, and returns the median time from the
// press until the window's first drawing after it (µs); -1 when keys draw nothing.
double KeyToDamageMicroseconds(Display* display, int damage_event, int count) {
  const KeyCode letter = XKeysymToKeycode(display, XK_a);
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const double pressed = NowMs();
    XTestFakeKeyEvent(display, letter, True, CurrentTime);
    XFlush(display);
    const double drawn = NextDamage(display, damage_event, 1000);
    XTestFakeKeyEvent(display, letter, False, CurrentTime);
    XFlush(display);
    if (drawn >= 0) times.push_back((drawn - pressed) * 1000);
    Drain(display, 40);
  }
  if (times.empty()) return -1;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A window may go away before it is watched; that is no failure of the probe.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int settle_ms = 250, timeout_ms = 10000, keys = 0;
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
    } else if (arg == "--keys" && first + 1 < argc) {
      keys = std::atoi(argv[++first]);
    } else {
      std::fprintf(stderr,
                   "usage: startup_probe [--settle-ms N] [--timeout-ms N] [--keys K] -- PROGRAM\n");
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
    const long pss = ProportionalSetSize(child);
    std::printf("mapped_ms=%.2f drawn_ms=%.2f hwm_kb=%ld rss_kb=%ld pss_kb=%ld draws=%d",
                mapped - start, drawn - start, hwm, rss, pss, draws);
    if (keys > 0) std::printf(" key_us=%.0f", KeyToDamageMicroseconds(display, damage_event, keys));
    std::printf("\n");
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  XCloseDisplay(display);
  return code;
}
