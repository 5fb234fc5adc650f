// A program that carries no framework resources: every loader reports the missing
// resource and keeps what its table held.
#include <gtest/gtest.h>

#include <string>

#include <skinui/bk_bmp_pool.h>
#include <skinui/bk_resource.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_string.h>
#include <skinui/bk_style.h>

#include "test_canvas.h"

namespace {

TEST(MissingResources, LoadXmlFails) {
  std::string out = "unchanged";
  for (UINT id : {100u, 101u, 102u, 103u}) EXPECT_FALSE(BkResource::LoadXml(id, out)) << id;
}

TEST(MissingResources, LoadersFailAndKeepTheirTables) {
  ASSERT_TRUE(BkSkinPool::LoadXmlText("<skins><button name=\"kept\"/></skins>"));
  ASSERT_TRUE(BkStylePool::LoadXmlText("<style><class name=\"kept\" crtext=\"FF0000\"/></style>"));
  ASSERT_TRUE(BkString::LoadXmlText("<string><s id=\"1\">kept</s></string>"));
  EXPECT_FALSE(BkSkinPool::Load());
  EXPECT_FALSE(BkStylePool::Load());
  EXPECT_FALSE(BkString::Load());
  EXPECT_NE(BkSkinPool::Get("kept"), nullptr);
  EXPECT_EQ(BkStylePool::Get("kept").crText, 0x0000FFu);
  EXPECT_EQ(std::u16string(BkString::Get(1)), u"kept");
}

TEST(MissingResources, BitmapsAreNotCachedWhenMissing) {
  EXPECT_EQ(BkBmpPool::GetBitmap(4), nullptr);
  EXPECT_EQ(BkBmpPool::GetBitmap(4), nullptr);
  CBkSkinImgFrame frame;
  frame.ApplyAttribute("src", "4", TRUE);
  frame.ApplyAttribute("crbg", "FFFFFF", TRUE);
  // Without its bitmap a frame draws nothing, not even its centre.
  TestCanvas canvas(4, 4, RGB(1, 2, 3));
  frame.Draw(canvas.dc(), RECT{0, 0, 4, 4}, 0);
  EXPECT_EQ(canvas.Rgb(2, 2), 0x010203u);
}

}  // namespace
