// The Win32 clipboard's text as the CLIPBOARD selection, and the text a user selected as the
// PRIMARY selection. Text crosses as UTF8_STRING (or Latin-1 STRING for old clients), with
// LF line ends on the X side and CR LF on ours.
#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>

#include "backend/x11/x11_backend.h"
#include "kernel/unicode.h"

namespace platform::backend::x11 {
namespace {

// Exchanges selection text with other X clients through one small window that owns our selections
// and receives the transfers we ask for. Offering a text stores it as UTF-8 and claims the
// selection; Translate then passes each client's request to AnswerSelectionRequest, until a
// SelectionClear drops both the ownership flag and the text. Reading returns the stored text while
// we own the selection, and otherwise asks the owner and waits, up to this timeout for each form
// tried.
constexpr int kTransferTimeoutMs = 1000;

// Drops a CR only when an LF follows directly, so "a\r\nb\rc" becomes "a\nb\rc" and a lone CR
// survives.
std::string ToLineFeeds(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) out.push_back(text[i]);
  return Utf16ToUtf8(out);
}

std::u16string ToCarriageReturns(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Adds a CR only where none precedes: "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is.
    // The test for index 0 keeps text[i - 1] in range.
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out.push_back(u'\r');
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

Window X11Backend::SelectionWindow() {
  if (!selection_window_) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    // An InputOnly window must have border width and depth 0, or the server answers BadMatch.
    selection_window_ = XCreateWindow(display_, connection_->root(), -10, -10, 1, 1, 0, 0,
                                      InputOnly, CopyFromParent, CWEventMask, &attributes);
  }
  return selection_window_;
}

void X11Backend::OfferSelection(Atom selection, const std::u16string& text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const bool primary = selection == XA_PRIMARY;
  (primary ? primary_utf8_ : clipboard_utf8_) = ToLineFeeds(text);
  // The server silently ignores a claim whose time is older than the selection's last change, so
  // the owner is read back below instead of assuming success.
  XSetSelectionOwner(display_, selection, SelectionWindow(), last_time_);
  (primary ? own_primary_ : own_clipboard_) =
      XGetSelectionOwner(display_, selection) == SelectionWindow();
}

void X11Backend::SetClipboardText(const std::u16string& text) {
  OfferSelection(connection_->atoms().clipboard, text);
}

void X11Backend::SetPrimaryText(const std::u16string& text) {
  OfferSelection(XA_PRIMARY, text);
}

void X11Backend::AnswerSelectionRequest(const XSelectionRequestEvent& r) {
  const Atoms& a = connection_->atoms();
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = display_;
  reply.requestor = r.requestor;
  reply.selection = r.selection;
  reply.target = r.target;
  reply.time = r.time;
  // None means refused. It is replaced only once data has been written, so the requestor gets an
  // answer in either case and need not wait in vain.
  reply.property = None;
  const Atom property = r.property != None ? r.property : r.target;  // obsolete clients
  // Larger texts would need the incremental protocol, which is not offered.
  const size_t limit = static_cast<size_t>(XMaxRequestSize(display_)) * 4 - 64;
  // The requestor is another client's window and may vanish before the reply reaches it.
  ErrorTrap trap(display_);
  const bool offered =
      (own_clipboard_ && r.selection == a.clipboard) || (own_primary_ && r.selection == XA_PRIMARY);
  const std::string& utf8 = r.selection == XA_PRIMARY ? primary_utf8_ : clipboard_utf8_;
  if (offered) {
    if (r.target == a.targets) {
      // Format 32 data is passed to Xlib as an array of longs, which Atom matches, even where a
      // long has 64 bits.
      const Atom targets[] = {a.targets, a.utf8_string, XA_STRING, a.text};
      XChangeProperty(display_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 4);
      reply.property = property;
    } else if ((r.target == a.utf8_string || r.target == a.text) && utf8.size() < limit) {
      // TEXT leaves the encoding to the owner, so the property's type names UTF8_STRING for both
      // targets.
      XChangeProperty(display_, r.requestor, property, a.utf8_string, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()),
                      static_cast<int>(utf8.size()));
      reply.property = property;
    } else if (r.target == XA_STRING && utf8.size() < limit) {
      std::string latin;
      // Latin-1 equals the first 256 code points: U+00E9 becomes byte 0xE9, U+20AC becomes '?',
      // and a surrogate pair becomes two '?'.
      for (char16_t c : Utf8ToUtf16(utf8)) latin.push_back(c < 0x100 ? static_cast<char>(c) : '?');
      XChangeProperty(display_, r.requestor, property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(latin.data()),
                      static_cast<int>(latin.size()));
      reply.property = property;
    }
  }
  XEvent event{};
  event.xselection = reply;
  XSendEvent(display_, r.requestor, False, NoEventMask, &event);
  XFlush(display_);
}

bool X11Backend::GetClipboardText(std::u16string* text) {
  return ReadSelection(connection_->atoms().clipboard, text);
}

bool X11Backend::GetPrimaryText(std::u16string* text) {
  return ReadSelection(XA_PRIMARY, text);
}

bool X11Backend::ReadSelection(Atom selection, std::u16string* text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const Atoms& a = connection_->atoms();
  const bool primary = selection == XA_PRIMARY;
  // Our own text must be taken from here: the wait below picks out only SelectionNotify, so a
  // request to ourselves would sit in the queue unanswered until the timeout.
  if (primary ? own_primary_ : own_clipboard_) {
    *text = ToCarriageReturns(Utf8ToUtf16(primary ? primary_utf8_ : clipboard_utf8_));
    return true;
  }
  if (XGetSelectionOwner(display_, selection) == None) return false;
  const Window window = SelectionWindow();
  // UTF-8 goes first because Latin-1 loses characters.
  for (Atom target : {a.utf8_string, XA_STRING}) {
    // Clears what an earlier transfer may have left, so that old data is not taken for this
    // answer.
    XDeleteProperty(display_, window, a.selection_property);
    XConvertSelection(display_, selection, target, a.selection_property, window, last_time_);
    XFlush(display_);
    // The owner answers with SelectionNotify; other events stay queued meanwhile.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kTransferTimeoutMs);
    XEvent reply{};
    bool answered = false;
    while (!answered) {
      // Checked before each poll, because the answer may already be in Xlib's queue while the
      // socket stays silent.
      if (XCheckTypedWindowEvent(display_, window, SelectionNotify, &reply)) {
        answered = true;
        break;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      // Other traffic also wakes the poll, so the rest is computed anew: an unrelated event after
      // 300 ms leaves 700 ms, not another full second.
      if (left <= 0) break;
      pollfd fd{connection_->fd(), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left));
    }
    // A silent owner ends the attempt here, without a second wait for the other form.
    if (!answered) return false;
    if (reply.xselection.property == None) continue;  // refused: try the next form
    Atom type = None;
    // Any type is accepted, because the type the owner actually wrote decides the decoding below.
    std::vector<unsigned char> bytes =
        connection_->ReadProperty(window, a.selection_property, AnyPropertyType, nullptr, &type);
    XDeleteProperty(display_, window, a.selection_property);
    if (type == a.incr) return false;  // incremental transfers are not taken
    const std::string data(bytes.begin(), bytes.end());
    if (type == a.utf8_string) {
      *text = ToCarriageReturns(Utf8ToUtf16(data));
      return true;
    }
    if (type == XA_STRING) {
      std::u16string latin;
      // Unsigned, so that byte 0xE9 becomes U+00E9 and is not sign-extended to 0xFFE9.
      for (unsigned char c : data) latin.push_back(c);
      *text = ToCarriageReturns(latin);
      return true;
    }
  }
  // Both forms were refused or came in another type; *text is untouched.
  return false;
}

}  // namespace platform::backend::x11
