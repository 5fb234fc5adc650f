// Opening the display, interning atoms, extension queries, properties and error trapping.
#include "backend/x11/connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform::backend::x11 {
namespace {

// Serial of the most recent protocol error; compared against a trap's first request.
std::atomic<unsigned long> g_last_error_serial{0};

// Xlib calls this for every protocol error in the process, and returning lets the program go on.
// Only the latest serial is kept, which is all ErrorTrap::Failed compares. X requests must not be
// made from in here.
int RecordError(Display*, XErrorEvent* error) {
  g_last_error_serial.store(error->serial);
  return 0;
}

void InstallErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] { XSetErrorHandler(RecordError); });
}

}  // namespace

// The order matters: XInitThreads has to come before other Xlib calls, and the error handler is in
// place before the first request goes out. Both steps run once per process, however many times a
// connection is opened.
std::unique_ptr<Connection> Connection::Open(std::string* why) {
  static std::once_flag threads_once;
  std::call_once(threads_once, [] { XInitThreads(); });
  InstallErrorHandler();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    *why = "cannot open the X display (DISPLAY is \"" +
           std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "\")";
    return nullptr;
  }
  std::unique_ptr<Connection> c(new Connection);
  // From here on the Connection owns the display, so the early return for an unsuitable visual
  // closes it through the destructor.
  c->display_ = display;
  c->screen_ = DefaultScreen(display);
  c->root_ = RootWindow(display, c->screen_);
  c->visual_ = DefaultVisual(display, c->screen_);
  c->depth_ = DefaultDepth(display, c->screen_);
  // Window surfaces hold 0xAARRGGBB words; a 24- or 32-bit TrueColor visual with these masks
  // shows them without conversion.
  if (c->visual_->c_class != TrueColor || (c->depth_ != 24 && c->depth_ != 32) ||
      c->visual_->red_mask != 0xFF0000 || c->visual_->green_mask != 0xFF00 ||
      c->visual_->blue_mask != 0xFF || ImageByteOrder(display) != LSBFirst) {
    *why = "the X display's default visual is not 24-bit TrueColor with BGRA byte order";
    return nullptr;
  }

  // These names stand in the same order as the fields of Atoms, because the interned values are
  // copied over the struct by position. A new atom goes at the same place in both; the assertion
  // below compares the counts, not the order.
  static const char* const kNames[] = {"UTF8_STRING",
                                       "COMPOUND_TEXT",
                                       "TARGETS",
                                       "TEXT",
                                       "INCR",
                                       "CLIPBOARD",
                                       "CHECKPASS_SELECTION",
                                       "WM_PROTOCOLS",
                                       "WM_DELETE_WINDOW",
                                       "WM_STATE",
                                       "WM_CHANGE_STATE",
                                       "WM_TRANSIENT_FOR",
                                       "_NET_SUPPORTED",
                                       "_NET_SUPPORTING_WM_CHECK",
                                       "_NET_CLIENT_LIST",
                                       "_NET_ACTIVE_WINDOW",
                                       "_NET_WORKAREA",
                                       "_NET_CURRENT_DESKTOP",
                                       "_NET_WM_NAME",
                                       "_NET_WM_ICON",
                                       "_NET_WM_PID",
                                       "_NET_WM_STATE",
                                       "_NET_WM_STATE_ABOVE",
                                       "_NET_WM_STATE_HIDDEN",
                                       "_NET_WM_STATE_SKIP_TASKBAR",
                                       "_NET_WM_STATE_MAXIMIZED_VERT",
                                       "_NET_WM_STATE_MAXIMIZED_HORZ",
                                       "_NET_WM_WINDOW_TYPE",
                                       "_NET_WM_WINDOW_TYPE_NORMAL",
                                       "_NET_WM_WINDOW_TYPE_UTILITY",
                                       "_NET_WM_WINDOW_TYPE_TOOLTIP",
                                       "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                                       "_NET_WM_MOVERESIZE",
                                       "_MOTIF_WM_HINTS"};
  constexpr int kCount = sizeof kNames / sizeof kNames[0];
  static_assert(sizeof(Atoms) == kCount * sizeof(Atom), "one name per atom");
  Atom values[kCount];
  // One call interns the whole list instead of a round trip per name. False for only_if_exists
  // makes the server create names it does not know yet, so a field is not left None merely because
  // no other client has used that atom.
  XInternAtoms(display, const_cast<char**>(kNames), kCount, False, values);
  std::copy(values, values + kCount, reinterpret_cast<Atom*>(&c->atoms_));

  int event_base = 0, error_base = 0;
  c->has_shape_ = XShapeQueryExtension(display, &event_base, &error_base) != 0;
  // Shared memory works only when the server runs on this machine; XShmAttach fails
  // otherwise, which the presenter finds out on first use.
  const char* display_name = DisplayString(display);
  // A name such as ":0" has no host part and counts as local; "host:0" and a forwarded
  // "localhost:10.0" do not, and go without shared memory.
  const bool local = display_name && display_name[0] == ':';
  c->has_shm_ = local && XShmQueryExtension(display) != 0;
  // Extension events are numbered from a base the server assigns, so the type is known only at run
  // time. Without the extension the field keeps -1, which no event type equals, and Translate's
  // comparison never matches.
  if (c->has_shm_) c->shm_completion_type_ = XShmGetEventBase(display) + ShmCompletion;
  // CHECKPASS_X11_NO_SHM (any value) presents with plain XPutImage: the path of a remote
  // display, which the tests take on a local server with it.
  if (std::getenv("CHECKPASS_X11_NO_SHM")) c->has_shm_ = false;
  // Translate depends on these root events to reread the work area and to call
  // ForgetWindowManager. XSelectInput replaces this client's whole mask for a window, so a later
  // call on the root must include PropertyChangeMask again.
  XSelectInput(display, c->root_, PropertyChangeMask);
  return c;
}

Connection::~Connection() {
  if (display_) XCloseDisplay(display_);
}

// Asks for up to 1 << 22 four-byte units, which is 16 MiB, and leaves the property in place. A
// window that has gone away gives an empty result, because RecordError lets the failed request
// return. The reported type and format are filled in even when the type does not match, so a
// caller can tell a missing property (type None) from one of another type.
std::vector<unsigned char> Connection::ReadProperty(Window window, Atom property, Atom type,
                                                    int* format, Atom* actual_type) {
  std::vector<unsigned char> out;
  Atom got_type = None;
  int got_format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ErrorTrap trap(display_);
  const int status = XGetWindowProperty(display_, window, property, 0, 1 << 22, False, type,
                                        &got_type, &got_format, &items, &after, &data);
  if (status == Success && data && (type == AnyPropertyType || got_type == type)) {
    // Format 32 data arrives as longs in the client's memory.
    const size_t unit = got_format == 32 ? sizeof(long) : static_cast<size_t>(got_format / 8);
    // The byte count follows the client's layout, not the wire's: where long has 8 bytes, three
    // format 32 items take 24 bytes here although the server sent 12.
    out.assign(data, data + items * unit);
  }
  // Xlib can hand back a buffer even when the type did not match and nothing was copied, so
  // freeing it does not depend on the check above.
  if (data) XFree(data);
  if (format) *format = got_format;
  if (actual_type) *actual_type = got_type;
  return out;
}

// Serves windows and atoms as well as cardinals, since all of them arrive as format 32 items, one
// long each. A missing property, another type or another format gives an empty vector, so callers
// test for empty before they look at the first element.
std::vector<long> Connection::ReadCardinals(Window window, Atom property, Atom type) {
  int format = 0;
  std::vector<unsigned char> bytes = ReadProperty(window, property, type, &format);
  std::vector<long> out;
  if (format != 32) return out;
  out.resize(bytes.size() / sizeof(long));
  std::copy(bytes.begin(), bytes.begin() + static_cast<long>(out.size() * sizeof(long)),
            reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

void Connection::LoadWindowManager() {
  // Set before the checks, so that finding no window manager is remembered too. The properties are
  // not read again until ForgetWindowManager clears the flag.
  wm_known_ = true;
  wm_running_ = false;
  wm_supported_.clear();
  std::vector<long> check = ReadCardinals(root_, atoms_.net_supporting_wm_check, XA_WINDOW);
  if (check.empty()) return;
  // The check window names itself; a stale property left by a dead manager does not.
  std::vector<long> self =
      ReadCardinals(static_cast<Window>(check[0]), atoms_.net_supporting_wm_check, XA_WINDOW);
  if (self.empty() || self[0] != check[0]) return;
  wm_running_ = true;
  for (long atom : ReadCardinals(root_, atoms_.net_supported, XA_ATOM))
    wm_supported_.push_back(static_cast<Atom>(atom));
}

bool Connection::WindowManagerRunning() {
  if (!wm_known_) LoadWindowManager();
  return wm_running_;
}

// False for every atom while no window manager runs; otherwise a search through the list that
// LoadWindowManager read from the root.
bool Connection::WindowManagerSupports(Atom atom) {
  if (!wm_known_) LoadWindowManager();
  return wm_running_ &&
         std::find(wm_supported_.begin(), wm_supported_.end(), atom) != wm_supported_.end();
}

// Remembers the serial the next request will carry. Errors for requests already on their way have
// lower serials and are not charged to this trap.
ErrorTrap::ErrorTrap(Display* display) : display_(display), first_request_(NextRequest(display)) {}

// XSync makes a round trip, so errors for all earlier requests have reached RecordError before the
// comparison; False keeps queued events. For a trap that starts at request 120, an error with
// serial 118 does not count and one with 121 does. An outer trap starts lower, so it also reports
// an error seen by an inner one.
bool ErrorTrap::Failed() {
  XSync(display_, False);
  return g_last_error_serial.load() >= first_request_;
}

// The event is delivered to the root, while `about` is the window the message concerns. The two
// substructure masks reach the window manager, which selects them on the root. Nothing is flushed
// here, so the message may stay in Xlib's buffer until a later flush or read.
void SendRootMessage(Display* display, Window root, Window about, Atom type, long a0, long a1,
                     long a2, long a3, long a4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = about;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = a0;
  e.xclient.data.l[1] = a1;
  e.xclient.data.l[2] = a2;
  e.xclient.data.l[3] = a3;
  e.xclient.data.l[4] = a4;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

}  // namespace platform::backend::x11
