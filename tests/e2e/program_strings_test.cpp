// The program's string tables: the Chinese texts as built, byte for byte, an English text
// for each of them, and the table each messages locale gets.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <skinui/bk_resource.h>
#include <skinui/bk_string.h>
#include <skinui/bk_values.h>
#include <skinui/bk_xml.h>

#include "program_strings.h"

namespace {

// The ids of a string resource, read from its document.
std::vector<UINT> IdsOf(UINT resource) {
  std::string xml;
  EXPECT_TRUE(BkResource::LoadXml(resource, xml));
  TiXmlDocument document;
  EXPECT_TRUE(BkParseXml(document, xml.c_str()));
  std::vector<UINT> ids;
  for (const TiXmlElement* item = document.RootElement()->FirstChildElement("s"); item;
       item = item->NextSiblingElement("s"))
    ids.push_back(static_cast<UINT>(BkDecimal(item->Attribute("id"))));
  return ids;
}

// clang-format off
const std::map<UINT, std::u16string> kChineseTexts = {
    {kStringNotLeaked, u"<c color=008000>亲，%1的泄漏数据中没有您的口令，但您仍应注意密码的长度、字符的混合以保证密码的安全。</c>"},
    {kStringLeaked, u"<c color=FF0000>亲，真的灰常遗憾，您的口令已经被曝光了，请换新的口令。</c>"},
    {kStringNetworkError, u"亲，你的网络错误，请检查网络连接。"},
    {kStringPasswordMissing, u"亲，你需要先输入待查口令，我们为你计算MD5才能查询。"},
    {kStringDigestMissing, u"未填写MD5。"},
    {kStringAbout, u"亲，这是一款在线查询您的口令是否已经在被泄漏的数据当中的小工具，它不会直接发送您的口令，而是用口令生成的HASH数据来查询。大家可以抓包验证。"},
    {kStringMainWindowTitle, u"Qelmor口令安全在线验证工具"},
    {2, u"显示密码"}, {3, u"在线查询"}, {4, u"口令："}, {5, u"MD5："}, {6, u"计算MD5"},
};
// clang-format on

TEST(ProgramStrings, ChineseTableHoldsTheTextsAsBuiltByteForByte) {
  for (const auto& [id, text] : kChineseTexts)
    EXPECT_EQ(BkString::FindInResource(BKRES_STRINGS, id), text) << id;
  LoadProgramStrings(MessagesLanguage::kChinese);
  const CheckMessages messages = CheckMessagesFromStringTable();
  EXPECT_EQ(messages.notLeaked, kChineseTexts.at(kStringNotLeaked));
  EXPECT_EQ(messages.leaked, kChineseTexts.at(kStringLeaked));
  EXPECT_EQ(messages.networkError, kChineseTexts.at(kStringNetworkError));
  EXPECT_EQ(messages.passwordMissing, kChineseTexts.at(kStringPasswordMissing));
  EXPECT_EQ(messages.digestMissing, kChineseTexts.at(kStringDigestMissing));
  EXPECT_EQ(messages.about, kChineseTexts.at(kStringAbout));
}

// Every text of the table as built has its English text, and English has no other ids: a
// text added in Chinese alone would show in Chinese in an English window.
TEST(ProgramStrings, EnglishTableTranslatesEveryText) {
  EXPECT_EQ(IdsOf(kEnglishStringsResource), IdsOf(BKRES_STRINGS));
  for (UINT id : IdsOf(BKRES_STRINGS)) {
    const std::u16string english = BkString::FindInResource(kEnglishStringsResource, id);
    EXPECT_FALSE(english.empty()) << id;
    EXPECT_NE(english, BkString::FindInResource(BKRES_STRINGS, id)) << id;
  }
  LoadProgramStrings(MessagesLanguage::kEnglish);
  const CheckMessages messages = CheckMessagesFromStringTable();
  EXPECT_EQ(messages.about, BkString::FindInResource(kEnglishStringsResource, kStringAbout));
  EXPECT_EQ(messages.leaked.rfind(u"<c color=FF0000>", 0), 0u) << "the leaked verdict is red";
  EXPECT_EQ(messages.notLeaked.rfind(u"<c color=008000>", 0), 0u) << "not leaked is green";
  LoadProgramStrings(MessagesLanguage::kChinese);
  EXPECT_EQ(CheckMessagesFromStringTable().about, kChineseTexts.at(kStringAbout));
}

// The leaked verdict with a count is red in both languages and has its place for the
// count; the text for a count of 1 writes it out.
TEST(ProgramStrings, LeakedWithACountSaysTheCountInEachLanguage) {
  for (MessagesLanguage language : {MessagesLanguage::kChinese, MessagesLanguage::kEnglish}) {
    LoadProgramStrings(language);
    const CheckMessages messages = CheckMessagesFromStringTable();
    EXPECT_EQ(messages.leakedSeen.rfind(u"<c color=FF0000>", 0), 0u);
    EXPECT_EQ(messages.leakedSeenOnce.rfind(u"<c color=FF0000>", 0), 0u);
    const std::u16string seen = LeakedMessageWithCount(messages, 37359);
    EXPECT_NE(seen.find(u"37,359"), std::u16string::npos);
    EXPECT_EQ(seen.find(u"%count%"), std::u16string::npos);
    EXPECT_NE(LeakedMessageWithCount(messages, 1), messages.leaked);
  }
  LoadProgramStrings(MessagesLanguage::kChinese);
}

}  // namespace
