// UuidCreate and UuidToStringW: random version-4 UUIDs in lower-case 8-4-4-4-12 text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <win32/windows.h>

namespace {

// Upper-case A to F is refused on purpose, since the text must be lower case.
bool IsLowerHex(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

TEST(Uuids, TextIsLowerCaseHexInGroupsOfEightFourFourFourTwelve) {
  // Collects every text, so a repeated UUID would leave fewer than 64 entries at the end.
  std::set<std::u16string> seen;
  for (int i = 0; i < 64; ++i) {
    UUID uuid;
    ASSERT_EQ(UuidCreate(&uuid), RPC_S_OK);
    RPC_WSTR text = nullptr;
    ASSERT_EQ(UuidToStringW(&uuid, &text), RPC_S_OK);
    std::u16string value(text);
    // The text was copied into value first, because this call releases the buffer and sets the
    // pointer to null.
    ASSERT_EQ(RpcStringFreeW(&text), RPC_S_OK);
    EXPECT_EQ(text, nullptr);

    // 32 digits and four hyphens. The fixed positions read below need this length, so a mismatch
    // ends the test.
    ASSERT_EQ(value.size(), 36u);
    for (std::size_t at = 0; at < value.size(); ++at) {
      if (at == 8 || at == 13 || at == 18 || at == 23)
        EXPECT_EQ(value[at], u'-') << at;
      else
        EXPECT_TRUE(IsLowerHex(value[at])) << at;
    }
    EXPECT_EQ(value[14], u'4');  // version: random
    // The variant's top two bits are binary 10, which leaves 8, 9, a or b for this digit.
    EXPECT_TRUE(value[19] == u'8' || value[19] == u'9' || value[19] == u'a' || value[19] == u'b');
    EXPECT_EQ(uuid.Data3 >> 12, 4);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(Uuids, TextFollowsTheFieldsOfTheStructure) {
  // The first three fields print as numbers, highest digit first; the eight bytes follow in array
  // order, split after the second.
  UUID uuid{0x259DFCC4, 0xA0FA, 0x4FB5, {0x9D, 0xB2, 0xFC, 0xF3, 0xD9, 0x45, 0x21, 0xD3}};
  RPC_WSTR text = nullptr;
  ASSERT_EQ(UuidToStringW(&uuid, &text), RPC_S_OK);
  EXPECT_EQ(std::u16string(text), u"259dfcc4-a0fa-4fb5-9db2-fcf3d94521d3");
  RpcStringFreeW(&text);
  EXPECT_NE(UuidCreate(nullptr), RPC_S_OK);
  EXPECT_NE(UuidToStringW(&uuid, nullptr), RPC_S_OK);
}

}  // namespace
