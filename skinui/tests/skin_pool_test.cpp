// The skin table and its factory.
#include <gtest/gtest.h>

#include <skinui/bk_skins.h>

#include "fixtures/fixture_pictures.h"

namespace {

TEST(BkSkinPool, FactoryKnowsExactlySixTags) {
  const char* tags[] = {"imglst", "imgframe", "button", "imghorzex", "gradation", "png"};
  for (const char* tag : tags) {
    // Create hands out a skin that belongs to the caller and is not in the table, so the test has
    // to delete it.
    std::unique_ptr<CBkSkinBase> skin(BkSkinPool::Create(tag));
    ASSERT_NE(skin, nullptr) << tag;
    EXPECT_STREQ(skin->GetTagName(), tag);
    EXPECT_TRUE(skin->MatchesTag(tag));
  }
  // Tags must match whole and in exact case: a trailing blank or a longer word with a known start
  // is refused.
  for (const char* tag : {"Button", "button ", "foo", "", "imgframes"}) {
    EXPECT_EQ(BkSkinPool::Create(tag), nullptr) << '"' << tag << '"';
  }
  EXPECT_EQ(BkSkinPool::Create(nullptr), nullptr);
}

TEST(BkSkinPool, SkipsNamelessAndUnknownSkinsAndReplacesDuplicates) {
  // Skins that cannot be stored are passed over without failing the load. For the repeated name
  // "a" the later element wins, even though it has another class.
  ASSERT_TRUE(
      BkSkinPool::LoadXmlText("<skins><gradation from=\"FF0000\"/><foo name=\"foo\"/>"
                              "<button name=\"a\"/><gradation name=\"a\" to=\"00FF00\"/></skins>"));
  EXPECT_EQ(BkSkinPool::Get("foo"), nullptr);
  ASSERT_NE(BkSkinPool::Get("a"), nullptr);
  EXPECT_STREQ(BkSkinPool::Get("a")->GetTagName(), "gradation");
}

TEST(BkSkinPool, ReloadEmptiesTheTableAndBadXmlLeavesItEmpty) {
  ASSERT_TRUE(BkSkinPool::LoadXmlText("<skins><button name=\"a\"/></skins>"));
  // The closing tag of button is missing. That "a" is gone afterwards shows the table is emptied
  // even when the new text cannot be read.
  EXPECT_FALSE(BkSkinPool::LoadXmlText("<skins><button name=\"b\"></skins>"));
  EXPECT_EQ(BkSkinPool::Get("a"), nullptr);
  EXPECT_EQ(BkSkinPool::Get("b"), nullptr);
  // Puts "a" back, so that its absence further down can only come from the next load.
  ASSERT_TRUE(BkSkinPool::LoadXmlText("<skins><button name=\"a\"/></skins>"));
  // A wrong root element is not an error here: the call returns true, but the old skins are
  // dropped and none are added.
  EXPECT_TRUE(BkSkinPool::LoadXmlText("<skin><button name=\"c\"/></skin>"));
  EXPECT_EQ(BkSkinPool::Get("a"), nullptr);
  EXPECT_EQ(BkSkinPool::Get("c"), nullptr);
}

TEST(BkSkinPool, SizesAndStateAnswersPerClass) {
  ASSERT_TRUE(
      BkSkinPool::LoadXmlText("<skins>"
                              "<imglst name=\"whole\" src=\"202\"/>"
                              "<imglst name=\"pictures\" src=\"202\" subwidth=\"4\"/>"
                              "<imglst name=\"nobitmap\" subwidth=\"9\"/>"
                              "<imgframe name=\"frame\" src=\"201\" left=\"5\" top=\"32\"/>"
                              "<imgframe name=\"framelist\" src=\"202\" subwidth=\"4\"/>"
                              "<imghorzex name=\"horz\" src=\"204\" subwidth=\"5\"/>"
                              "<button name=\"button\"/><gradation name=\"gradation\"/>"
                              "<png name=\"nopng\" subwidth=\"3\"/>"
                              "</skins>"));
  // The expected size and state answer for one named skin from the XML above. A size of 0 stands
  // for an extent the skin does not fix.
  struct Case {
    const char* name;
    LONG cx, cy;
    BOOL ignores_state;
  };
  // Without subwidth an image list is one picture, so it takes the full strip size and ignores the
  // state; with it, the state matters. The image list without a bitmap still reports its width of
  // 9, while the png skin in the same position reports 0. The stretching imghorzex fixes only its
  // height.
  const Case cases[] = {
      {"whole", fixture::kStripWidth, fixture::kStripHeight, TRUE},
      {"pictures", 4, fixture::kStripHeight, FALSE},
      {"nobitmap", 9, 0, FALSE},
      {"frame", 0, 0, TRUE},
      {"framelist", 0, 0, FALSE},
      {"horz", 0, fixture::kHorzHeight, FALSE},
      {"button", 0, 0, FALSE},
      {"gradation", 0, 0, TRUE},
      {"nopng", 0, 0, FALSE},
  };
  for (const Case& c : cases) {
    CBkSkinBase* skin = BkSkinPool::Get(c.name);
    ASSERT_NE(skin, nullptr) << c.name;
    SIZE size = skin->GetSkinSize();
    EXPECT_EQ(size.cx, c.cx) << c.name;
    EXPECT_EQ(size.cy, c.cy) << c.name;
    EXPECT_EQ(skin->IgnoreState(), c.ignores_state) << c.name;
  }
}

TEST(BkSkinPool, UnknownAttributesAndWordsAreRefused) {
  CBkSkinImgFrame frame;
  EXPECT_EQ(frame.ApplyAttribute("part", "middle", TRUE), S_OK);
  EXPECT_EQ(frame.ApplyAttribute("part", "Middle", TRUE), E_FAIL);
  // Still the value set by "middle": the refused "Middle" left the parts alone.
  EXPECT_EQ(frame.GetParts(), 0x2Au);
  // A skin does not take its own name as an attribute, although the pool finds it by that name.
  EXPECT_EQ(frame.ApplyAttribute("name", "x", TRUE), E_FAIL);
  EXPECT_EQ(frame.ApplyAttribute("mode", "blend", TRUE), E_FAIL);
  CBkSkinGradation gradation;
  EXPECT_EQ(gradation.ApplyAttribute("direction", "vertical", TRUE), E_FAIL);
  CBkSkinButton button;
  // Hover and push colours exist only in up and down pairs, so the short form is unknown.
  EXPECT_EQ(button.ApplyAttribute("bgpush", "000000", TRUE), E_FAIL);
  EXPECT_EQ(button.ApplyAttribute("bguppush", "000000", TRUE), S_OK);
}

TEST(BkSkinPool, LoadsTheProgramsSkinResource) {
  ASSERT_TRUE(BkSkinPool::Load());
  // Only the presence of these names is checked, so their look can change freely, but renaming one
  // in the resource breaks this test.
  for (const char* name : {"panel", "msgboxhead", "msgboxbody", "msgboxfoot", "normalbtn",
                           "msgbox_close_png", "msgbox_min_png"}) {
    EXPECT_NE(BkSkinPool::Get(name), nullptr) << name;
  }
}

}  // namespace
