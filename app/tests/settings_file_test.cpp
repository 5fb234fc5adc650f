// The settings file: its lines, the order of the files, and the environment over both.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "settings_file.h"
#include "tests/support/temporary_folder.h"

namespace {

TEST(ParseSettingsText, MapsKeysOntoVariablesAndNamesEachBadLineOnce) {
  std::string problems;
  const std::vector<SettingAssignment> assignments = ParseSettingsText(
      "# a comment\n"
      "\n"
      "service = https://leaks.example.org/base\r\n"
      "  exchange=range  \n"
      "kind =sha1\n"
      "ca_file = /etc/ssl/private ca.pem\n"
      "scale = 2\n"
      "just some words\n"
      "= value without key\n"
      "colour = blue\n"
      "bad key = 1\n"
      "service =\n",
      "test.conf", problems);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CHECKPASS_SERVER", "https://leaks.example.org/base"},
      {"CHECKPASS_QUERY", "range"},
      {"CHECKPASS_RANGE_MODE", "sha1"},
      {"CHECKPASS_CA_FILE", "/etc/ssl/private ca.pem"},
      {"CHECKPASS_SCALE", "2"},
      {"CHECKPASS_SERVER", ""},
  };
  ASSERT_EQ(assignments.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(assignments[i].variable, expected[i].first) << i;
    EXPECT_EQ(assignments[i].value, expected[i].second) << i;
  }
  EXPECT_EQ(problems,
            "test.conf:8: not a setting of the form key = value; skipped\n"
            "test.conf:9: not a setting of the form key = value; skipped\n"
            "test.conf:10: unknown setting \"colour\"; skipped\n"
            "test.conf:11: not a setting of the form key = value; skipped\n");
}

TEST(ParseSettingsText, NeverRepeatsAMalformedLine) {
  std::string problems;
  ParseSettingsText("hunter2 my password\n", "f", problems);
  EXPECT_EQ(problems.find("hunter2"), std::string::npos) << problems;
}

class SettingsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"CHECKPASS_SERVER", "CHECKPASS_QUERY", "CHECKPASS_RANGE_MODE",
                             "CHECKPASS_CA_FILE", "CHECKPASS_SCALE"})
      environment_.Set(name, std::nullopt);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = Folder() + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  static std::string Value(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
  }
  std::string Folder() const { return folder_.path().string(); }
  testsupport::TemporaryFolder folder_;
  testsupport::ScopedEnvironment environment_;
};

TEST_F(SettingsFilesTest, UserFileOverridesSystemFileAndTheEnvironmentOverridesBoth) {
  const std::string system = Write("system.conf",
                                   "service = https://mirror.example.org\n"
                                   "exchange = range\n"
                                   "kind = sha1\n"
                                   "scale = 2\n");
  const std::string user = Write("user.conf", "service = http://127.0.0.1:9\nkind = ntlm\n");
  environment_.Set("CHECKPASS_RANGE_MODE", "md5");
  environment_.Set("CHECKPASS_SCALE", "");  // set, even if empty: the environment's
  const std::string problems = ApplySettingsFiles({system, Folder() + "/missing.conf", user});
  EXPECT_EQ(problems, "");
  EXPECT_EQ(Value("CHECKPASS_SERVER"), "http://127.0.0.1:9");
  EXPECT_EQ(Value("CHECKPASS_QUERY"), "range");
  EXPECT_EQ(Value("CHECKPASS_RANGE_MODE"), "md5");
  EXPECT_EQ(Value("CHECKPASS_SCALE"), "");
  EXPECT_EQ(Value("CHECKPASS_CA_FILE"), "(unset)");
}

TEST_F(SettingsFilesTest, ProblemsNameTheFileAndLine) {
  const std::string path = Write("bad.conf", "service = h:1\ntypo = 1\n");
  EXPECT_EQ(ApplySettingsFiles({path}), path + ":2: unknown setting \"typo\"; skipped\n");
  EXPECT_EQ(Value("CHECKPASS_SERVER"), "h:1");
}

TEST(UserSettingsFilePath, FollowsXdgConfigHomeElseHome) {
  testsupport::ScopedEnvironment environment;
  environment.Set("XDG_CONFIG_HOME", "/cfg");
  environment.Set("HOME", "/home/u");
  EXPECT_EQ(UserSettingsFilePath(), "/cfg/checkpass/checkpass.conf");
  environment.Set("XDG_CONFIG_HOME", "relative");
  EXPECT_EQ(UserSettingsFilePath(), "/home/u/.config/checkpass/checkpass.conf");
  environment.Set("XDG_CONFIG_HOME", std::nullopt);
  environment.Set("HOME", std::nullopt);
  EXPECT_EQ(UserSettingsFilePath(), std::nullopt);
}

}  // namespace
