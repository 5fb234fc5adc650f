// The language of the program's texts from the messages locale, and the options that
// print instead of opening the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "checkpass_version.h"
#include "information_options.h"
#include "messages_language.h"

namespace {

constexpr auto kChinese = MessagesLanguage::kChinese;
constexpr auto kEnglish = MessagesLanguage::kEnglish;

TEST(MessagesLanguage, ChineseForTheZhLocalesEnglishForEveryOther) {
  // The language code must be exactly "zh", ended by "_", "@" or the end of the text in these
  // cases. "zhx_YY" begins with the same two letters but names another language, so a plain prefix
  // test would get it wrong.
  const std::pair<const char*, MessagesLanguage> cases[] = {
      {"zh_CN.UTF-8", kChinese},
      {"zh_CN.GBK", kChinese},
      {"zh_TW.Big5", kChinese},
      {"zh_HK.UTF-8", kChinese},
      {"zh", kChinese},
      {"zh@stroke", kChinese},
      {"en_US.UTF-8", kEnglish},
      {"C", kEnglish},
      {"POSIX", kEnglish},
      {"C.UTF-8", kEnglish},
      {"de_DE", kEnglish},
      {"zhx_YY", kEnglish},
      {"", kEnglish},
      {"ja_JP.UTF-8", kEnglish},
  };
  for (const auto& [locale, language] : cases)
    EXPECT_EQ(MessagesLanguageOf(locale), language) << locale;
}

// LC_ALL before LC_MESSAGES before LANG; an empty variable counts as not set.
TEST(MessagesLanguage, TheFirstSetOfLcAllLcMessagesAndLangDecides) {
  // A null pointer stands for a variable that is not set, as distinct from an empty string.
  struct Case {
    const char *all, *messages, *lang;
    MessagesLanguage expected;
  };
  // The first variable with a non-empty value decides even when it is not Chinese. In the last
  // case the empty LC_ALL is passed over, LC_MESSAGES gives English, and the Chinese LANG is never
  // reached.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, kEnglish},
      {nullptr, nullptr, "zh_CN.UTF-8", kChinese},
      {nullptr, "en_US.UTF-8", "zh_CN.UTF-8", kEnglish},
      {nullptr, "zh_TW.UTF-8", "en_US.UTF-8", kChinese},
      {"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", kEnglish},
      {"zh_CN.GBK", "en_US.UTF-8", nullptr, kChinese},
      {"", "", "zh_CN.UTF-8", kChinese},
      {"", "en_GB.UTF-8", "zh_CN.UTF-8", kEnglish},
  };
  for (const Case& c : cases) {
    const std::pair<const char*, const char*> variables[] = {
        {"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}};
    // All three variables are set or removed in every round, so neither the caller's environment
    // nor the previous case can affect the result. The values of the last case remain in the
    // process afterwards.
    for (const auto& [name, value] : variables) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
    // The message prints "-" for an unset variable, since a null char pointer must not be
    // streamed.
    EXPECT_EQ(MessagesLanguageFromEnvironment(), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(InformationOptions, VersionAndHelpPrintOtherArgumentsOpenTheWindow) {
  EXPECT_EQ(VersionText(), std::string("checkpass ") + CHECKPASS_VERSION + "\n");
  EXPECT_NE(HelpText().find("CHECKPASS_SERVER"), std::string::npos);
  EXPECT_NE(HelpText().find("/etc/checkpass/checkpass.conf"), std::string::npos);
  struct Case {
    std::vector<const char*> argv;
    bool prints;
  };
  const Case cases[] = {
      {{"checkpass", "--version"}, true}, {{"checkpass", "--help"}, true},
      {{"checkpass", "-h"}, true},        {{"checkpass"}, false},
      {{"checkpass", "--other"}, false},  {{"checkpass", "file", "--version"}, false},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    const std::optional<int> code =
        RunInformationOption(static_cast<int>(c.argv.size()), c.argv.data());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code.has_value(), c.prints) << c.argv.back();
    EXPECT_EQ(code.value_or(0), 0);
    EXPECT_EQ(printed.empty(), !c.prints) << c.argv.back();
  }
}

}  // namespace
