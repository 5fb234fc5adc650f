// Parsing through TinyXML, and the nesting limit applied before it.
#include <gtest/gtest.h>

#include <string>

#include <skinui/bk_resource.h>
#include <skinui/bk_xml.h>

namespace {

std::string Nested(int depth, const char* tag = "dlg") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += std::string("<") + tag + ">";
  for (int i = 0; i < depth; ++i) text += std::string("</") + tag + ">";
  return text;
}

int DocumentDepth(const TiXmlElement* element) {
  int depth = 0;
  for (; element != nullptr; element = element->FirstChildElement()) ++depth;
  return depth;
}

TEST(BkXml, AcceptsUnquotedValuesCondensesWhiteSpaceAndSkipsTheByteOrderMark) {
  TiXmlDocument document;
  ASSERT_TRUE(BkParseXml(document, "\xEF\xBB\xBF<a x=5 y='q'>  two   words  </a>"));
  const TiXmlElement* root = document.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Attribute("x"), "5");
  EXPECT_STREQ(root->Attribute("y"), "q");
  EXPECT_STREQ(BkFirstTextOf(root), "two words");
}

TEST(BkXml, ReportsMalformedText) {
  for (const char* bad : {"<a>", "<a></b>", "<a x=\"1></a>", R"(<a><b x="1" x="2"/></a>)"}) {
    TiXmlDocument document;
    EXPECT_FALSE(BkParseXml(document, bad)) << bad;
  }
}

TEST(BkXml, FirstTextIsOnlyAFirstChildTextNode) {
  TiXmlDocument document;
  ASSERT_TRUE(BkParseXml(document, "<a><b/>text</a>"));
  EXPECT_EQ(BkFirstTextOf(document.RootElement()), nullptr);
  EXPECT_EQ(BkFirstTextOf(nullptr), nullptr);
}

TEST(BkXml, TextWithinTheLimitIsLeftUnchanged) {
  const std::string text =
      R"(<?xml version="1.0"?><!-- <x><x><x> --><a p="<b>"><![CDATA[<c><c>]]><d/>)" + Nested(3) +
      "</a>";
  EXPECT_EQ(BkPruneXmlDepth(text.c_str(), 5), text);
}

TEST(BkXml, ElementsBeyondTheLimitAreRemovedWithTheirContent) {
  EXPECT_EQ(BkPruneXmlDepth("<a><b><c>x<d/></c><e/></b>tail</a>", 2), "<a><b></b>tail</a>");
  EXPECT_EQ(BkPruneXmlDepth("<a><b/><c x='/>'/></a>", 1), "<a></a>");
  // An unclosed element beyond the limit takes the rest of the text with it.
  EXPECT_EQ(BkPruneXmlDepth("<a><b><c>", 1), "<a>");
}

TEST(BkXml, AHundredThousandLevelsParseIntoTheLimit) {
  TiXmlDocument document;
  ASSERT_TRUE(BkParseXml(document, Nested(100000).c_str()));
  EXPECT_EQ(DocumentDepth(document.RootElement()), kBkMaxXmlDepth);
}

TEST(BkResource, LoadXmlGivesTheResourceBytesAndRefusesEmptyOrMissingOnes) {
  std::string layout;
  ASSERT_TRUE(BkResource::LoadXml(BKRES_MAIN_LAYOUT, layout));
  EXPECT_EQ(layout.rfind("\xEF\xBB\xBF<?xml", 0), 0u);
  EXPECT_NE(layout.find("<layer"), std::string::npos);
  std::string other = "kept";
  EXPECT_FALSE(BkResource::LoadXml(110, other));
  EXPECT_FALSE(BkResource::LoadXml(4, other));
  EXPECT_FALSE(BkResource::LoadXml(9999, other));
  EXPECT_EQ(other, "kept");
}

}  // namespace
