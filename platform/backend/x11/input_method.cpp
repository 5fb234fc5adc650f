// The input method and the windows' input contexts, made at the first key or when the focus
// comes back to a window whose start-up frame is on the screen.
#include <X11/Xlocale.h>
#include <X11/Xutil.h>

#include <clocale>
#include <string>

#include "backend/x11/x11_backend.h"

namespace platform::backend::x11 {

// The input method needs a locale that can hold any character; the program's own locale
// (often "C" for its byte-string handling) is put back right after.
void X11Backend::OpenInputMethod() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  const bool plain = saved == "C" || saved == "POSIX";
  if (plain) {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8") && !std::setlocale(LC_CTYPE, "en_US.UTF-8"))
      std::setlocale(LC_CTYPE, "");
  }
  if (XSupportsLocale()) {
    XSetLocaleModifiers("");
    input_method_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (!input_method_) {
      // No input method server answers: the built-in one still composes and decodes.
      XSetLocaleModifiers("@im=none");
      input_method_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    }
  }
  if (plain) std::setlocale(LC_CTYPE, saved.c_str());
}

void X11Backend::StartInputMethod() {
  if (input_method_tried_) return;
  input_method_tried_ = true;
  OpenInputMethod();
  for (auto& [id, top] : windows_) CreateInputContext(top);
  XFlush(display_);
}

void X11Backend::CreateInputContext(TopLevel& top) {
  if (!input_method_ || top.input_context) return;
  top.input_context = XCreateIC(input_method_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                XNClientWindow, top.xid, XNFocusWindow, top.xid, nullptr);
  if (!top.input_context) return;
  long filter = 0;
  if (!XGetICValues(top.input_context, XNFilterEvents, &filter, nullptr))
    XSelectInput(display_, top.xid, kTopLevelEvents | filter);
  if (top.xid == focus_xid_) XSetICFocus(top.input_context);
}

}  // namespace platform::backend::x11
