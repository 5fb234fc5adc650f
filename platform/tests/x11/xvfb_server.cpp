// Starting Xvfb, running the X tools, and the test's own X connection.
#include "xvfb_server.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace x11test {
namespace {

// Brings up a virtual X server and, on request, a window manager, then runs programs against them
// and inspects windows from outside. Start has to succeed first: it sets DISPLAY, which openbox,
// the child tools and the XOpenDisplay call in Peer take from the environment. Both servers are
// tracked by pid until Stop ends them, while other tools run through Child, whose output pipe is
// drained by polling Finished; RunToEnd is the blocking form of that. Argument arrays built for
// execvp point into the caller's strings, so those must outlive the call.
std::vector<char*> Argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

// Walks PATH entry by entry. With "/usr/bin:/bin" the first colon is at 8, so "/usr/bin/" plus the
// name is tried, then start becomes 9; the last entry ends at 13, and start = 14 ends the loop.
bool HaveProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    const std::string candidate = all.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool XvfbServer::Start(std::string* why) {
  if (!HaveProgram("Xvfb")) {
    *why = "Xvfb is not installed (package xvfb)";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "no pipe";
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The child keeps only the write end, through which the server reports its display number.
    close(fds[0]);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    // pipe() sets no close-on-exec flag, so the descriptor stays open across execvp and its number
    // can be passed as text.
    const std::string fd = std::to_string(fds[1]);
    // -displayfd: the server picks a free display number and writes it when ready.
    std::vector<std::string> argv = {"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                     "1280x800x24", "-nolisten",  "tcp", "-noreset"};
    execvp("Xvfb", Argv(argv).data());
    // _exit skips the exit handlers and buffered streams copied from the test process, which must
    // not run twice.
    _exit(127);
  }
  // With the parent's copy closed, a server that dies early makes read return 0, so the wait ends
  // at once instead of lasting the full 15 seconds.
  close(fds[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The number may arrive in pieces, so only the newline marks it complete: "9" followed by "9\n"
  // becomes display ":99".
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    *why = "Xvfb did not report a display";
    // Also reaps a child whose exec failed, and resets pid_ so that the destructor has nothing
    // left to do.
    Stop();
    return false;
  }
  display_name_ = ":" + number.substr(0, number.find('\n'));
  setenv("DISPLAY", display_name_.c_str(), 1);
  return true;
}

// Needs the DISPLAY that Start set. The loop watches only the X side, so an openbox that exits
// early is noticed when the 20 seconds run out; its pid stays recorded for Stop to reap.
bool XvfbServer::StartWindowManager(std::string* why) {
  if (!HaveProgram("openbox")) {
    *why = "openbox is not installed (package openbox)";
    return false;
  }
  wm_pid_ = fork();
  if (wm_pid_ == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready once it manages a window: it announces itself before it takes map requests, so
  // a window mapped in between stays unmanaged and a fresh one is tried.
  Peer peer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // The property holds a window id, not a cardinal, but Cardinals accepts whatever has format
    // 32. Empty means that no window manager has announced itself yet.
    if (peer.Cardinals(peer.root(), "_NET_SUPPORTING_WM_CHECK").empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    XSetWindowAttributes attributes{};
    const Window probe = XCreateWindow(peer.display(), peer.root(), 0, 0, 10, 10, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, 0, &attributes);
    XMapWindow(peer.display(), probe);
    XSync(peer.display(), False);
    bool managed = false;
    // Window managers put WM_STATE on the windows they manage. Each probe gets 25 checks 20 ms
    // apart, about half a second, before a new one replaces it.
    for (int i = 0; i < 25 && !managed; ++i) {
      managed = !peer.Cardinals(probe, "WM_STATE").empty();
      if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(peer.display(), probe);
    XSync(peer.display(), False);
    if (managed) return true;
  }
  *why = "openbox did not start";
  return false;
}

// The window manager goes first because it is a client of the server. Each pid is set to -1 once
// reaped, so a second call, such as the destructor's, signals nothing. Both waits block until the
// process has ended.
void XvfbServer::Stop() {
  if (wm_pid_ > 0) {
    kill(wm_pid_, SIGTERM);
    int status = 0;
    waitpid(wm_pid_, &status, 0);
    wm_pid_ = -1;
  }
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

Child::Child(const std::vector<std::string>& argv, const std::string& input)
    : Child(argv, ChildOptions{input, {}, false}) {}

// If a pipe cannot be made, pid_ stays -1 and Finished reports an ended child with code -1.
Child::Child(const std::vector<std::string>& argv, const ChildOptions& options) {
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (options.collect_errors) dup2(out[1], 2);
    // Without this the child would hold a write end of its own standard input and never see its
    // end.
    close(in[1]);
    close(out[0]);
    // Runs after the fork, so the test's own environment is unchanged. It comes before execvp, so
    // a PATH given here also decides where the program is found.
    for (const auto& [name, value] : options.environment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    execvp(argv[0].c_str(), Argv(argv).data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  const std::string& input = options.input;
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    // The child reads nothing; it fails on its own.
  }
  // Gives the child end-of-file after the input, or immediately when there is none.
  close(in[1]);
  out_fd_ = out[0];
  // Lets output() return with what is there instead of waiting for the child to print more.
  fcntl(out_fd_, F_SETFL, O_NONBLOCK);
}

Child::~Child() {
  // Once done_ is set the pid has been reaped and may belong to another process, so it must not be
  // signalled.
  if (pid_ > 0 && !done_) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
}

// Appends whatever the pipe holds now; the loop ends on end-of-file or when nothing is waiting.
// The returned reference is to the growing buffer, so later calls change its contents.
const std::string& Child::output() {
  char buffer[4096];
  ssize_t n;
  while (out_fd_ >= 0 && (n = read(out_fd_, buffer, sizeof buffer)) > 0)
    output_.append(buffer, static_cast<size_t>(n));
  return output_;
}

bool Child::Finished(int* code) {
  // Draining on each poll keeps a talkative child from blocking on a full pipe and never ending.
  output();
  if (!done_ && pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      done_ = true;
      // Exit status 3 gives 3; death by a signal gives -1, the same value as a child still
      // running, so only the return value tells that it ended.
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  // Picks up what was written between the first drain and the exit.
  if (done_) output();
  if (code) *code = code_;
  return done_ || pid_ <= 0;
}

int RunToEnd(const std::vector<std::string>& argv, std::string* output, int timeout_ms) {
  Child child(argv);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int code = -1;
  while (!child.Finished(&code)) {
    // Leaving here destroys the Child, which terminates the process; *output is left untouched.
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (output) *output = child.output();
  return code;
}

Peer::Peer() {
  display_ = XOpenDisplay(nullptr);
}

Peer::~Peer() {
  if (display_) XCloseDisplay(display_);
}

// The property's type is not checked, only that it has 8-bit items. A missing property comes back
// with format 0 and gives an empty string.
std::string Peer::Utf8Property(Window window, const char* property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(display_, window, Intern(property), 0, 1 << 20, False, AnyPropertyType,
                         &type, &format, &items, &after, &data) == Success &&
      data && format == 8)
    out.assign(reinterpret_cast<char*>(data), items);
  if (data) XFree(data);
  return out;
}

std::vector<long> Peer::Cardinals(Window window, const char* property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(display_, window, Intern(property), 0, 1 << 20, False, AnyPropertyType,
                         &type, &format, &items, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands out format-32 items as longs, even where a long has 64 bits, so they must not be
    // read as 32-bit integers.
    const long* values = reinterpret_cast<const long*>(data);
    out.assign(values, values + items);
  }
  if (data) XFree(data);
  return out;
}

std::vector<Atom> Peer::AtomList(Window window, const char* property) {
  std::vector<Atom> out;
  for (long v : Cardinals(window, property)) out.push_back(static_cast<Atom>(v));
  return out;
}

// Searches a whole level before going deeper, so a match directly under the root wins over one
// inside a frame. Returns 0 when neither level has the title.
Window Peer::FindByTitle(const std::string& title) {
  // Top-level windows, and one level down where a window manager put frames around them.
  std::vector<Window> level = {root()};
  for (int depth = 0; depth < 2; ++depth) {
    std::vector<Window> next;
    for (Window parent_window : level) {
      Window root_return = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display_, parent_window, &root_return, &parent, &children, &count) ||
          !children)
        continue;
      for (unsigned int i = 0; i < count; ++i) {
        if (Utf8Property(children[i], "_NET_WM_NAME") == title) {
          const Window found = children[i];
          XFree(children);
          return found;
        }
        next.push_back(children[i]);
      }
      XFree(children);
    }
    level = std::move(next);
  }
  return 0;
}

bool Peer::Viewable(Window window) {
  XWindowAttributes a{};
  return XGetWindowAttributes(display_, window, &a) && a.map_state == IsViewable;
}

// The attributes give a position relative to the parent, which may be a frame, so the window's own
// origin is translated to the root instead. On failure the outputs are not written.
bool Peer::Geometry(Window window, int* x, int* y, int* width, int* height) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display_, window, &a)) return false;
  Window child = 0;
  XTranslateCoordinates(display_, window, root(), 0, 0, x, y, &child);
  *width = a.width;
  *height = a.height;
  return true;
}

void Peer::RequestClose(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = Intern("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

std::vector<XRectangle> Peer::Shape(Window window) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display_, window, ShapeBounding, &count, &ordering);
  std::vector<XRectangle> shape(rects, rects + (rects ? count : 0));
  if (rects) XFree(rects);
  return shape;
}

// Right and bottom edges are exclusive: a rectangle at x = 10 with width 5 holds 10 to 14 but not
// 15. An empty shape holds nothing.
bool ShapeHolds(const std::vector<XRectangle>& shape, int x, int y) {
  for (const XRectangle& r : shape)
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  return false;
}

// Offsets count from the press point and do not add up: from (100, 50), moves {10, 0} and {20, 5}
// go to (110, 50) and (120, 55).
std::vector<std::string> DragCommand(int x, int y, const std::vector<std::pair<int, int>>& moves) {
  std::vector<std::string> argv = {"xdotool",         "mousemove", std::to_string(x),
                                   std::to_string(y), "mousedown", "1"};
  for (auto [dx, dy] : moves) {
    for (const char* pause : {"sleep", "0.2"}) argv.push_back(pause);
    argv.insert(argv.end(), {"mousemove", std::to_string(x + dx), std::to_string(y + dy)});
  }
  argv.insert(argv.end(), {"sleep", "0.2", "mouseup", "1"});
  return argv;
}

// Pixels are stored row by row, so with width 10 the one at row 2, column 3 is at index 23. The
// window must lie within the root, since XGetImage raises an error for an area outside it. Empty
// when the geometry or the image cannot be had.
std::vector<std::uint32_t> Peer::Grab(Window window, int* width, int* height) {
  int x = 0, y = 0;
  std::vector<std::uint32_t> out;
  if (!Geometry(window, &x, &y, width, height)) return out;
  // From the root: what is on the screen there, whoever drew it.
  XImage* image = XGetImage(display_, root(), x, y, static_cast<unsigned>(*width),
                            static_cast<unsigned>(*height), AllPlanes, ZPixmap);
  if (!image) return out;
  out.resize(static_cast<size_t>(*width) * *height);
  for (int row = 0; row < *height; ++row)
    for (int col = 0; col < *width; ++col)
      out[static_cast<size_t>(row) * *width + col] =
          static_cast<std::uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF;
  XDestroyImage(image);
  return out;
}

}  // namespace x11test
