// Where the desktop's scale comes from: CHECKPASS_SCALE over GDK_SCALE over the X resource
// Xft.dpi, else 1; texts that are not usable factors are passed over.
#include <cstdlib>
#include <optional>
#include <string>

#include "x11_test_support.h"

// After gtest (in the support header): Xlib's macros clash with gtest's names.
#include <X11/Xatom.h>

#include "backend/x11/display_scale.h"

namespace x11test {
namespace {

using platform::backend::x11::ParseScale;
using platform::backend::x11::ReadDisplayScale;
using platform::backend::x11::ScaleOfDpi;

TEST(DisplayScale, FactorsAreDecimalNumbersFromOneToFour) {
  struct Case {
    const char* text;
    std::optional<double> factor;
  };
  // Both limits, 1 and 4, are included, and the whole text has to be a plain decimal number. Forms
  // that the C library's number parser would take, such as "1e1", "inf" or a leading space, must
  // give no factor, as must trailing characters.
  const Case cases[] = {{"1", 1.0},
                        {"2", 2.0},
                        {"1.5", 1.5},
                        {"1.25", 1.25},
                        {"4", 4.0},
                        {"2.", 2.0},
                        {"0.5", std::nullopt},
                        {"4.5", std::nullopt},
                        {"", std::nullopt},
                        {"-2", std::nullopt},
                        {"2x", std::nullopt},
                        {"1e1", std::nullopt},
                        {"inf", std::nullopt},
                        {"nan", std::nullopt},
                        {"1,5", std::nullopt},
                        {".", std::nullopt},
                        {"1.5.", std::nullopt},
                        {" 2", std::nullopt}};
  // Whole numbers and quarters are exact in binary, so the factors can be compared without a
  // tolerance.
  for (const Case& c : cases) EXPECT_EQ(ParseScale(c.text), c.factor) << '"' << c.text << '"';
}

TEST(DisplayScale, DotsPerInchGoToTheNearestQuarter) {
  struct Case {
    const char* dpi;
    std::optional<double> factor;
  };
  // The factor is the value divided by 96, rounded to a quarter: 100 gives about 1.04 and so 1.0,
  // 110 about 1.15 and so 1.25. The range still applies: 72 would be 0.75 and 960 would be 10, so
  // neither gives a factor.
  const Case cases[] = {{"96", 1.0},           {"144", 1.5},         {"192", 2.0},
                        {"120", 1.25},         {"168", 1.75},        {"288", 3.0},
                        {"96.0", 1.0},         {"100", 1.0},         {"110", 1.25},
                        {"72", std::nullopt},  {"0", std::nullopt},  {"", std::nullopt},
                        {"abc", std::nullopt}, {"960", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ScaleOfDpi(c.dpi), c.factor) << '"' << c.dpi << '"';
}

class DisplayScaleSources : public X11Test {
 protected:
  // Environment variables last as long as the process and the root window's property outlives the
  // connection that set it. Both are removed here, even after a failed check, so that later tests
  // do not inherit a scale.
  void TearDown() override {
    unsetenv("CHECKPASS_SCALE");
    unsetenv("GDK_SCALE");
    SetResources("");
    X11Test::TearDown();
  }
  void SetResources(const std::string& text) {
    // Empty text deletes the property instead of storing an empty one, so those cases test a
    // server without resources.
    if (text.empty()) {
      XDeleteProperty(peer_.display(), peer_.root(), XA_RESOURCE_MANAGER);
    } else {
      XChangeProperty(peer_.display(), peer_.root(), XA_RESOURCE_MANAGER, XA_STRING, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    }
    // Xlib buffers requests. Waiting for the server here makes sure that the connection opened
    // next by Read() sees the new property.
    XSync(peer_.display(), False);
  }
  // The scale as a program starting now reads it (the resources are read at opening).
  double Read() {
    // A new connection is opened for each reading because peer_ was connected before the resources
    // were changed.
    Display* display = XOpenDisplay(nullptr);
    const double factor = ReadDisplayScale(display);
    XCloseDisplay(display);
    return factor;
  }
  Peer peer_;
};

TEST_F(DisplayScaleSources, EachSourceStandsInForTheOnesAboveIt) {
  struct Case {
    const char* own;        // CHECKPASS_SCALE, or null
    const char* gdk;        // GDK_SCALE, or null
    const char* resources;  // RESOURCE_MANAGER
    double factor;
  };
  // Several rows hold a value that must be passed over for the next source. "big" is no number, so
  // 144 / 96 = 1.5 applies; "9" is above the limit of 4, so GDK_SCALE's 2 applies; a GDK_SCALE of
  // "1.5" gives way to 192 / 96 = 2.
  const Case cases[] = {
      {nullptr, nullptr, "", 1.0},
      {nullptr, nullptr, "Xft.dpi:\t192\n", 2.0},
      {nullptr, nullptr, "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5},
      {nullptr, nullptr, "Xft.dpi:\tlarge\n", 1.0},
      {nullptr, "2", "Xft.dpi:\t144\n", 2.0},
      {nullptr, "1.5", "Xft.dpi:\t192\n", 2.0},  // GTK takes whole factors only
      {"1.5", "2", "Xft.dpi:\t192\n", 1.5},
      {"3", nullptr, "", 3.0},
      {"big", nullptr, "Xft.dpi:\t144\n", 1.5},
      {"9", "2", "", 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.own ? c.own : "-") << " " << (c.gdk ? c.gdk : "-") << " " << c.resources);
    // Null means that the variable is absent, not empty. Both variables are set or removed in each
    // round, so no row sees values from the one before.
    if (c.own)
      setenv("CHECKPASS_SCALE", c.own, 1);
    else
      unsetenv("CHECKPASS_SCALE");
    if (c.gdk)
      setenv("GDK_SCALE", c.gdk, 1);
    else
      unsetenv("GDK_SCALE");
    SetResources(c.resources);
    EXPECT_EQ(Read(), c.factor);
  }
}

}  // namespace
}  // namespace x11test
