// The X connection of the x11 backend: the display, the atoms it uses, what the server and
// the window manager support, and a trap for protocol errors (Xlib's default handler would
// end the process on the first BadWindow from a foreign window that just went away).
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::backend::x11 {

struct Atoms {
  Atom utf8_string, compound_text, targets, text, incr, clipboard, selection_property;
  Atom wm_protocols, wm_delete_window, wm_state, wm_change_state, wm_transient_for;
  Atom net_supported, net_supporting_wm_check, net_client_list, net_active_window;
  Atom net_workarea, net_current_desktop, net_wm_name, net_wm_icon, net_wm_pid;
  Atom net_wm_state, net_wm_state_above, net_wm_state_hidden, net_wm_state_skip_taskbar;
  Atom net_wm_state_maximized_vert, net_wm_state_maximized_horz;
  Atom net_wm_window_type, net_wm_window_type_normal, net_wm_window_type_utility;
  Atom net_wm_window_type_tooltip, net_wm_window_type_popup_menu;
  Atom net_wm_moveresize, motif_wm_hints;
};

class Connection {
 public:
  // Null, with the reason in *why, when no display can be opened or its visual cannot show
  // 32-bit BGRA pixels directly.
  static std::unique_ptr<Connection> Open(std::string* why);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return display_; }
  int screen() const { return screen_; }
  Window root() const { return root_; }
  Visual* visual() const { return visual_; }
  int depth() const { return depth_; }
  int fd() const { return ConnectionNumber(display_); }
  const Atoms& atoms() const { return atoms_; }
  bool has_shape() const { return has_shape_; }
  bool has_shm() const { return has_shm_; }
  int shm_completion_type() const { return shm_completion_type_; }

  // Whether a window manager runs and announces `atom` in _NET_SUPPORTED; re-read on demand
  // because a window manager may start after the program.
  bool WindowManagerSupports(Atom atom);
  bool WindowManagerRunning();
  void ForgetWindowManager() { wm_known_ = false; }

  // Reads a property; empty when missing or of another type. format 32 items are longs.
  std::vector<unsigned char> ReadProperty(Window window, Atom property, Atom type,
                                          int* format = nullptr, Atom* actual_type = nullptr);
  std::vector<long> ReadCardinals(Window window, Atom property, Atom type);

 private:
  Connection() = default;
  void LoadWindowManager();

  Display* display_ = nullptr;
  int screen_ = 0;
  Window root_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Atoms atoms_{};
  bool has_shape_ = false;
  bool has_shm_ = false;
  int shm_completion_type_ = -1;
  bool wm_known_ = false;
  bool wm_running_ = false;
  std::vector<Atom> wm_supported_;
};

// Protocol errors raised between construction and Take() are counted instead of ending the
// process. Traps nest; the handler is the process's, installed once.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap() = default;
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // Waits for the server's answer to everything sent and tells whether an error came.
  bool Failed();

 private:
  Display* display_;
  unsigned long first_request_;
};

// Sends a 32-bit client message to the root window the way EWMH asks for.
void SendRootMessage(Display* display, Window root, Window about, Atom type, long a0, long a1 = 0,
                     long a2 = 0, long a3 = 0, long a4 = 0);

}  // namespace platform::backend::x11
