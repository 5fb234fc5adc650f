// Fontconfig is loaded at run time: the real library gives every function the font library
// calls; a library that is missing, or that lacks them, gives none, and text then fails
// cleanly rather than calling through a null pointer.
#include <gtest/gtest.h>

#include "gdi/fontconfig_functions.h"

namespace {

using platform::gdi::FontconfigFunctions;
using platform::gdi::LoadFontconfig;

TEST(FontconfigFunctions, OnlyALibraryWithEveryFunctionGivesATable) {
  struct Case {
    const char* library;
    bool table;
  };
  const Case cases[] = {
      {"libfontconfig.so.1", true},
      {"libcheckpass-no-such-library.so.1", false},
      {"libz.so.1", false},  // loads, but is another library
  };
  for (const Case& c : cases) {
    const std::unique_ptr<const FontconfigFunctions> functions = LoadFontconfig(c.library);
    ASSERT_EQ(functions != nullptr, c.table) << c.library;
    if (!functions) continue;
#define EXPECT_RESOLVED(name) EXPECT_NE(functions->name, nullptr) << #name;
    PLATFORM_FONTCONFIG_FUNCTIONS(EXPECT_RESOLVED)
#undef EXPECT_RESOLVED
  }
}

}  // namespace
