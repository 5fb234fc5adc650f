// The factor at which the desktop shows programs: CHECKPASS_SCALE when set, else GDK_SCALE,
// else the X resource Xft.dpi / 96, else 1.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace platform::backend::x11 {

// Factors from 1 to 4 are shown; a desktop's dots per inch are taken to the nearest quarter.
constexpr double kMinimumScale = 1.0;
constexpr double kMaximumScale = 4.0;

// A factor written as a decimal number ("2", "1.5"); nothing when the text is not one or
// lies outside the shown range.
std::optional<double> ParseScale(const std::string& text);
// Xft.dpi as a factor: 96 → 1, 144 → 1.5, 192 → 2; nothing below 96 or when not a number.
std::optional<double> ScaleOfDpi(const std::string& dpi);

// The factor for this display. A CHECKPASS_SCALE that is not a usable factor is reported on
// standard error once and passed over.
double ReadDisplayScale(Display* display);

}  // namespace platform::backend::x11
