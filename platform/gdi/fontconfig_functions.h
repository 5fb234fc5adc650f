// The part of fontconfig the font library uses, loaded the first time a face must be found
// rather than with the program: a warm start opens its faces from the face cache with
// FreeType alone, and fontconfig's dependency closure (expat, brotli ...) would otherwise
// be mapped and relocated before the first frame.
#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>

namespace platform::gdi {

// Every fontconfig function the font library calls, by its own name.
#define PLATFORM_FONTCONFIG_FUNCTIONS(X) \
  X(FcInitLoadConfigAndFonts)            \
  X(FcConfigDestroy)                     \
  X(FcConfigGetFontDirs)                 \
  X(FcConfigSubstitute)                  \
  X(FcDefaultSubstitute)                 \
  X(FcFini)                              \
  X(FcFontMatch)                         \
  X(FcFontSort)                          \
  X(FcFontSetDestroy)                    \
  X(FcPatternCreate)                     \
  X(FcPatternDestroy)                    \
  X(FcPatternAddInteger)                 \
  X(FcPatternAddString)                  \
  X(FcPatternGetCharSet)                 \
  X(FcPatternGetInteger)                 \
  X(FcPatternGetString)                  \
  X(FcCharSetCopy)                       \
  X(FcCharSetDestroy)                    \
  X(FcCharSetHasChar)                    \
  X(FcStrListNext)                       \
  X(FcStrListDone)                       \
  X(FcWeightFromOpenType)

struct FontconfigFunctions {
// A function's own name is the member's: no expression to put in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define PLATFORM_FONTCONFIG_MEMBER(name) decltype(&::name) name = nullptr;
  PLATFORM_FONTCONFIG_FUNCTIONS(PLATFORM_FONTCONFIG_MEMBER)
#undef PLATFORM_FONTCONFIG_MEMBER
};

// Loads fontconfig's runtime library and resolves its functions, once per process (later
// calls, from any thread, return the same table). Null, said once on stderr, when the
// library or one of its functions cannot be found: faces the face cache does not know then
// cannot be found, and text needing them is not drawn.
const FontconfigFunctions* Fontconfig();

// The loading itself, from the library of that name: a new table each call, null (said on
// stderr) when the library or any function is missing. Fontconfig() keeps its table for
// the whole run: fonts still close with it at exit.
std::unique_ptr<const FontconfigFunctions> LoadFontconfig(const char* library_name);

// Gives back a character set fontconfig made (null: nothing to do).
void DestroyCharSet(FcCharSet* charset);

}  // namespace platform::gdi
