// A private X server for one test process: Xvfb on a display number it picks itself, with
// helpers to run the X command-line tools against it and to look at windows through a
// connection of the test's own.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace x11test {

class XvfbServer {
 public:
  // Starts Xvfb (1280 x 800, 24 bits) and points DISPLAY at it. False, with the reason, when
  // Xvfb is missing or does not come up.
  bool Start(std::string* why);
  // Runs openbox on the server and waits until it announces itself (EWMH check window).
  bool StartWindowManager(std::string* why);
  void Stop();
  ~XvfbServer() { Stop(); }
  const std::string& display_name() const { return display_name_; }

 private:
  int pid_ = -1;
  int wm_pid_ = -1;
  std::string display_name_;
};

// Waits until `done` holds, checking every 50 ms for at most five seconds.
template <class Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 100; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// True when `program` is found on PATH.
bool HaveProgram(const std::string& program);

// What a child gets besides its arguments.
struct ChildOptions {
  std::string input;  // written to its standard input, which is then closed
  // Variables set (or, without a value, removed) in the child's copy of the environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  bool collect_errors = false;  // standard error goes with standard output
};

// A child process running `argv`; its standard output is collected.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv, const std::string& input = "");
  Child(const std::vector<std::string>& argv, const ChildOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Non-blocking: true once the child ended (its exit code in *code).
  bool Finished(int* code);
  // Reads what the child printed so far.
  const std::string& output();
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  int out_fd_ = -1;
  bool done_ = false;
  int code_ = -1;
  std::string output_;
};

// Whether a point (window coordinates) lies in a shape's rectangles.
bool ShapeHolds(const std::vector<XRectangle>& shape, int x, int y);

// An xdotool command line that presses the left button at (x, y), moves the pointer by each
// offset from there in turn, pausing between steps, and releases it.
std::vector<std::string> DragCommand(int x, int y, const std::vector<std::pair<int, int>>& moves);

// Runs `argv` to the end (at most `timeout_ms`) while nothing else runs; exit code, -1 on
// timeout.
int RunToEnd(const std::vector<std::string>& argv, std::string* output = nullptr,
             int timeout_ms = 10000);

// The test's own view of the server.
class Peer {
 public:
  Peer();
  ~Peer();
  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }
  // A top-level window whose _NET_WM_NAME is `title_utf8`; 0 if none.
  Window FindByTitle(const std::string& title_utf8);
  std::string Utf8Property(Window window, const char* property);
  std::vector<long> Cardinals(Window window, const char* property);
  std::vector<Atom> AtomList(Window window, const char* property);
  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }
  bool Viewable(Window window);
  // Position on the root and size.
  bool Geometry(Window window, int* x, int* y, int* width, int* height);
  // 0xRRGGBB pixels of the window's area as the screen shows them.
  std::vector<std::uint32_t> Grab(Window window, int* width, int* height);
  // The rectangles of the window's bounding shape (its whole rectangle when unshaped).
  std::vector<XRectangle> Shape(Window window);
  // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW),
  // and waits until the server has the request.
  void RequestClose(Window window);

 private:
  Display* display_ = nullptr;
};

}  // namespace x11test
