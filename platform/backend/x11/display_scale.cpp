// Reading the desktop's scale from the environment and the X resources.
#include "backend/x11/display_scale.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform::backend::x11 {
namespace {

// Checks the whole text before converting, because strtod alone would accept a leading number and
// ignore what follows, as in "2x".
std::optional<double> Number(const std::string& text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  // Digits with at most one decimal point: no signs, exponents, "inf" or locale commas.
  bool point = false, digit = false;
  for (char c : text) {
    // A second point fails this test and is no digit either, so "1.2.3" ends in the rejecting
    // branch.
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  // Turns away a lone "."; forms such as ".5" and "2." have a digit and pass.
  if (!digit) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

// Both bounds are included, so 1 and 4 themselves are accepted. A factor outside is dropped, not
// clamped, which lets ReadDisplayScale go on to the next source.
std::optional<double> InRange(double factor) {
  if (factor < kMinimumScale || factor > kMaximumScale) return std::nullopt;
  return factor;
}

// Treats a variable set to nothing like one that is not set.
const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Xft.dpi from the RESOURCE_MANAGER property the display had when it was opened.
std::string XftDpi(Display* display) {
  const char* resources = XResourceManagerString(display);
  if (!resources) return {};
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return {};
  std::string dpi;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
    dpi.assign(value.addr, value.size > 0 ? value.size - 1 : 0);
  // The value found points into the database, so it has to be copied into dpi before this line.
  // Its size counts the terminating null, hence the one taken off.
  XrmDestroyDatabase(database);
  while (!dpi.empty() && (dpi.back() == ' ' || dpi.back() == '\0')) dpi.pop_back();
  return dpi;
}

}  // namespace

std::optional<double> ParseScale(const std::string& text) {
  std::optional<double> factor = Number(text);
  return factor ? InRange(*factor) : std::nullopt;
}

std::optional<double> ScaleOfDpi(const std::string& dpi) {
  std::optional<double> value = Number(dpi);
  if (!value || *value < 96.0) return std::nullopt;
  // Counts quarters, rounds and divides back: 110 / 96 * 4 is 4.58, which rounds to 5 and gives
  // 1.25. The range is checked after rounding, so 390 still gives 4, while 400 rounds to 4.25 and
  // gives nothing.
  return InRange(std::round(*value / 96.0 * 4.0) / 4.0);
}

double ReadDisplayScale(Display* display) {
  if (const char* own = Environment("CHECKPASS_SCALE")) {
    if (std::optional<double> factor = ParseScale(own)) return *factor;
    std::fprintf(stderr,
                 "checkpass: CHECKPASS_SCALE=%s is not a factor from 1 to 4; the desktop's "
                 "scale is used\n",
                 own);
  }
  if (const char* gdk = Environment("GDK_SCALE")) {
    // GTK takes whole factors only.
    std::optional<double> factor = ParseScale(gdk);
    // A value such as 1.5 is passed over without a message. GDK_SCALE=1 is accepted and ends the
    // search, even if Xft.dpi says 192.
    if (factor && *factor == std::floor(*factor)) return *factor;
  }
  if (std::optional<double> factor = ScaleOfDpi(XftDpi(display))) return *factor;
  return 1.0;
}

}  // namespace platform::backend::x11
