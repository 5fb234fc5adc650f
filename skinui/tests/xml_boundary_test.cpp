// XML text that ends inside a UTF-8 sequence, given to every entry point that parses XML.
// TinyXML steps over a whole multi-byte sequence at its lead byte, so a lead byte near the
// end of its buffer carries it past the end. The parser is the system's and is not
// instrumented: ctest runs this program under valgrind in the normal build, where a read
// past the parser's buffer fails it; the sanitizer build runs it as it stands.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <skinui/bk_dialog_view.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_string.h>
#include <skinui/bk_style.h>
#include <skinui/bk_xml.h>

namespace {

// Tails that stop inside a sequence: a lone lead byte of each length, a lead byte after an
// entity's ampersand, one after a character reference, two bytes of a four-byte sequence.
constexpr const char* kTails[] = {"\xE4", "&\xE4", "&#\xE4", "\xC3", "\xF0\x9F", "\xF4"};

struct EntryPoint {
  const char* name;
  // Long enough that the text lives on the heap wherever it is copied.
  const char* prefix;
  std::function<BOOL(const std::string& text)> parse;
};

TEST(XmlEndingInsideASequence, EveryEntryPointFailsCleanlyWithinItsBuffer) {
  CBkDialogView rich_host;
  ASSERT_TRUE(
      rich_host.LoadLayoutXml("<layer><body><richtext id=\"9\">old</richtext></body></layer>"));
  const EntryPoint entry_points[] = {
      {"layout", R"(<layer title="t"><body><text id="1">a)",
       [](const std::string& text) {
         CBkDialogView view;
         return view.LoadLayoutXml(text.c_str());
       }},
      {"skins", R"(<skins><imglst name="strip" src="1">a)",
       [](const std::string& text) { return BkSkinPool::LoadXmlText(text.c_str()); }},
      {"styles", R"(<style><class name="plain" crtext="000000">a)",
       [](const std::string& text) { return BkStylePool::LoadXmlText(text.c_str()); }},
      {"strings", "<string><s id=\"1\">some text a",
       [](const std::string& text) { return BkString::LoadXmlText(text.c_str()); }},
      {"rich text", "<c color=\"008000\">some text a",
       [&rich_host](const std::string& text) { return rich_host.SetRichText(9, text.c_str()); }},
      {"any document", "<document><element>a",
       [](const std::string& text) {
         TiXmlDocument document;
         return BkParseXml(document, text.c_str()) ? TRUE : FALSE;
       }},
  };
  for (const EntryPoint& entry : entry_points) {
    for (const char* tail : kTails) {
      const std::string text = std::string(entry.prefix) + tail;
      SCOPED_TRACE(std::string(entry.name) + " ending in " + std::to_string(text.size()));
      EXPECT_FALSE(entry.parse(text));
    }
  }
  // The rich text kept its content through every refusal.
  ASSERT_NE(rich_host.FindElement(9), nullptr);
  BkStylePool::LoadXmlText("");
  BkSkinPool::LoadXmlText("");
}

TEST(XmlEndingInsideASequence, CompleteSequencesStillParse) {
  TiXmlDocument document;
  ASSERT_TRUE(BkParseXml(document, "<a>\xE5\xAF\x86&amp;\xF0\x9F\x98\x80</a>"));
  EXPECT_STREQ(BkFirstTextOf(document.RootElement()), "\xE5\xAF\x86&\xF0\x9F\x98\x80");
}

}  // namespace
