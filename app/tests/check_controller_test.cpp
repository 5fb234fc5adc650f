// The check controller against an in-memory form and a recording query object.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check_controller.h"
#include "password_digest.h"
#include "test_messages.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr const char16_t* kSecretDigest = u"5EBE2294ECD0E0F08EAB7690D2A6EE69";
constexpr const char16_t* kSecretDigestLower = u"5ebe2294ecd0e0f08eab7690d2a6ee69";

// The password form as the controller sees it: element texts, the message area, the check
// box, and a log of the edit-box operations in the order they were asked for.
class FakeForm final : public ICheckView {
 public:
  std::u16string GetElementText(UINT id) override {
    auto it = texts.find(id);
    return it == texts.end() ? std::u16string() : it->second;
  }
  void SetElementText(UINT id, const std::u16string& text) override {
    texts[id] = text;
    log.push_back("set " + std::to_string(id));
  }
  void ShowRichMessage(const std::u16string& markup) override {
    message = markup;
    log.emplace_back("message");
  }
  bool IsElementChecked(UINT id) override { return id == kElementShowPassword && checked; }
  void FocusEditBox(UINT id) override { log.push_back("focus " + std::to_string(id)); }
  void SetEditSelection(UINT id, int start, int end) override {
    log.push_back("select " + std::to_string(id) + " " + std::to_string(start) + " " +
                  std::to_string(end));
  }
  void ScrollEditCaret(UINT id) override { log.push_back("scroll " + std::to_string(id)); }
  void SetEditPasswordChar(UINT id, WCHAR mask) override {
    passwordChar = mask;
    log.push_back("mask " + std::to_string(id) + " " + std::to_string(mask));
  }
  bool WasEnterPressed(UINT id) override { return enterIn.count(id) != 0; }
  void ForgetEditUndo(UINT id) override { log.push_back("forget undo " + std::to_string(id)); }
  void SetElementEnabled(UINT id, bool enabled) override {
    if (enabled)
      disabled.erase(id);
    else
      disabled.insert(id);
    log.push_back((enabled ? "enable " : "disable ") + std::to_string(id));
  }

  std::map<UINT, std::u16string> texts;
  std::u16string message;
  bool checked = false;
  // The ids for which Enter counts as pressed; PressEnterIn adds one for the length of a single
  // command.
  std::set<UINT> enterIn;
  std::set<UINT> disabled;
  WCHAR passwordChar = u'*';
  // An entry is the operation, the element's number and any arguments. 1005 is the password box,
  // 1006 the digest box and 2 the query button, so "select 1005 0 100" selects the password's
  // first hundred characters.
  std::vector<std::string> log;
};

// One call on the query object, with its texts in argument order; QueryPassword has two, so its
// third stays empty. The defaulted comparison lets a test check a whole sequence of calls at once.
struct ScanCall {
  std::string operation;
  std::u16string first, second, third;
  INT32 reserved = 0;
  bool operator==(const ScanCall&) const = default;
};

class RecordingCloudScan final : public ICloudScanDetails {
 public:
  INT32 SetIdentity(LPCWSTR uid, LPCWSTR pid, LPCWSTR key) override {
    calls.push_back({"SetIdentity", uid, pid, key, 0});
    return 0;
  }
  INT32 QueryPassword(LPCWSTR server, LPCWSTR digest, INT32 reserved) override {
    calls.push_back({"QueryPassword", server, digest, u"", reserved});
    return verdict;
  }
  INT32 GetLastQueryDetails(QueryDetails* details) override {
    if (details == nullptr || details->size < sizeof(QueryDetails)) return -1;
    details->count = count;
    return 0;
  }
  std::vector<ScanCall> calls;
  INT32 verdict = kVerdictNotLeaked;
  UINT64 count = 0;
};

// Runs a query's calls when the test says so (at once unless held), then hands the verdict
// to the controller as the window's thread would.
class FakeRunner final : public IQueryRunner {
 public:
  bool StartQuery(QueryCall call) override {
    ++started;
    if (refuse) return false;
    pending = std::move(call);
    pending.details = details;
    has_pending = true;
    if (!hold) Finish();
    return true;
  }
  void PrepareQueries() override {
    ++prepared;
    if (on_prepare) on_prepare();
  }
  void Finish() {
    ASSERT_TRUE(has_pending);
    has_pending = false;
    controller->OnQueryFinished(CallQueryObject(pending));
  }

  CCheckController* controller = nullptr;
  bool hold = false;
  bool refuse = false;
  bool has_pending = false;
  int started = 0;
  int prepared = 0;
  std::function<void()> on_prepare;      // what the window does to get ready, such as binding
  ICloudScanDetails* details = nullptr;  // what the window gives the call
  QueryCall pending;
};

class CheckControllerTest : public ::testing::Test {
 protected:
  // Types the characters one by one as the edit box reports them: the change notice, then
  // the character's command.
  void Type(const std::u16string& characters) {
    for (char16_t c : characters) {
      form.texts[kElementPasswordBox].push_back(c);
      controller.OnPasswordChanged();
      controller.OnPasswordCommand();
    }
  }
  void Backspace() {
    form.texts[kElementPasswordBox].pop_back();
    controller.OnPasswordChanged();
    controller.OnPasswordCommand();
  }
  void PressEnterIn(UINT id) {
    form.enterIn.insert(id);
    if (id == kElementPasswordBox)
      controller.OnPasswordCommand();
    else
      controller.OnDigestCommand();
    form.enterIn.erase(id);
  }
  std::vector<ScanCall> ExpectedQuery(const std::u16string& digest) const {
    return {{"SetIdentity", identity, u"checkpass", digest, 0},
            {"QueryPassword", server, digest, u"", 0},
            {"SetIdentity", identity, u"checkpass", u"", 0}};
  }

  FakeForm form;
  RecordingCloudScan scan;
  FakeRunner runner;
  // The controller follows this variable rather than a copy of its first value: setting it to null
  // later makes the next query find no object.
  ICloudScan* queryObject = &scan;
  std::u16string identity = u"1f2e3d4c-5b6a-4798";
  std::u16string server = u"127.0.0.1:8391";
  // Declared after all it is given, because members are initialised in the order of their
  // declaration.
  CCheckController controller{form, runner, queryObject, identity, server, kTestMessages};

  // The runner and the controller need each other; the controller takes the runner when built, so
  // the way back is set here, before the test body runs.
  void SetUp() override { runner.controller = &controller; }
};

TEST_F(CheckControllerTest, EveryTypedCharacterShowsItsDigestAndTheAboutMessage) {
  const std::u16string expected[] = {
      u"03C7C0ACE395D80182DB07AE2C30F034",  // s
      u"EFAD7ABB323E3D4016284C8A6DA076A1",  // se
  };
  Type(u"s");
  EXPECT_EQ(form.texts[kElementDigestBox], expected[0]);
  EXPECT_EQ(form.message, kTestMessages.about);
  Type(u"e");
  EXPECT_EQ(form.texts[kElementDigestBox], expected[1]);
  Type(u"cret");
  EXPECT_EQ(form.texts[kElementDigestBox], kSecretDigest);
  EXPECT_EQ(form.message, kTestMessages.about);
  EXPECT_TRUE(scan.calls.empty());
  // Each keystroke writes the digest box once and puts the about message up once.
  form.log.clear();
  Type(u"!");
  EXPECT_EQ(form.log, (std::vector<std::string>{"set 1006", "message"}));
}

TEST_F(CheckControllerTest, EnterInThePasswordBoxSendsTheDigestInLowerCase) {
  Type(u"secret");
  PressEnterIn(kElementPasswordBox);
  EXPECT_EQ(scan.calls, ExpectedQuery(kSecretDigestLower));
  EXPECT_EQ(form.texts[kElementDigestBox], kSecretDigest);  // the box keeps upper case
  // The runner doesn't hold here, so the verdict has replaced the running message before
  // PressEnterIn returns.
  EXPECT_EQ(form.message, kTestMessages.notLeaked);
}

TEST_F(CheckControllerTest, EachVerdictShowsItsMessageAndAlwaysSelectsThePassword) {
  struct Case {
    INT32 verdict;
    const std::u16string& message;
  };
  // The last three codes have no message of their own, so the text from before the query returns,
  // which is the about message that typing left.
  const Case cases[] = {
      {kVerdictNotLeaked, kTestMessages.notLeaked},   {kVerdictLeaked, kTestMessages.leaked},
      {kVerdictNoAnswer, kTestMessages.networkError}, {3, kTestMessages.about},
      {kVerdictBadArgument, kTestMessages.about},     {-7, kTestMessages.about},
  };
  for (const Case& c : cases) {
    // Starting from empty boxes lets Type build "secret" again and bring back the about message,
    // whatever the previous round showed.
    form.texts.clear();
    Type(u"secret");
    form.log.clear();
    scan.calls.clear();
    scan.verdict = c.verdict;
    controller.RunQuery();
    EXPECT_EQ(form.message, c.message) << "verdict " << c.verdict;
    EXPECT_EQ(scan.calls, ExpectedQuery(kSecretDigestLower));
    // Stops the test on a short log, because the next check indexes two entries back from its end.
    ASSERT_GE(form.log.size(), 2u);
    EXPECT_EQ(form.log[form.log.size() - 2], "select 1005 0 100") << "verdict " << c.verdict;
    EXPECT_EQ(form.log.back(), "scroll 1005");
    for (const std::string& entry : form.log) EXPECT_NE(entry, "focus 1005");
  }
}

TEST_F(CheckControllerTest, WhiteSpaceOnlyPasswordsAskForThePasswordAndSendNothing) {
  for (const char16_t* password : {u"", u"   ", u"\t\r\n", u" \v\f "}) {
    form.texts[kElementPasswordBox] = password;
    form.texts[kElementDigestBox] = u"EARLIER";
    form.log.clear();
    controller.RunQuery();
    EXPECT_TRUE(scan.calls.empty());
    EXPECT_EQ(form.message, kTestMessages.passwordMissing);
    // The exact log also shows that the refusal comes before any digest is set or the button is
    // disabled.
    EXPECT_EQ(form.log, (std::vector<std::string>{"focus 1005", "message"}));

    form.log.clear();
    controller.ComputeDigest();
    EXPECT_EQ(form.message, kTestMessages.passwordMissing);
    EXPECT_EQ(form.texts[kElementDigestBox], u"EARLIER");  // the digest box is kept
  }
}

TEST_F(CheckControllerTest, IdeographicSpaceAloneIsHashedButNotQueried) {
  // White space to the wide test of the query, but bytes of 0x80 and above to the digest.
  form.texts[kElementPasswordBox] = u"\u3000";
  controller.ComputeDigest();
  // The length alone is checked, since the hashed bytes depend on the thread's ANSI code page.
  EXPECT_EQ(form.texts[kElementDigestBox].size(), 32u);
  controller.RunQuery();
  EXPECT_EQ(form.message, kTestMessages.passwordMissing);
  EXPECT_TRUE(scan.calls.empty());
}

TEST_F(CheckControllerTest, SurroundingSpacesDoNotChangeTheDigestThatIsSent) {
  // Two spaces in front and a space and a tab behind are trimmed before hashing, so the digest is
  // that of "secret" alone.
  Type(u"  secret \t");
  EXPECT_EQ(form.texts[kElementDigestBox], kSecretDigest);
  controller.RunQuery();
  EXPECT_EQ(scan.calls, ExpectedQuery(kSecretDigestLower));
}

TEST_F(CheckControllerTest, BackspaceToEmptyEmptiesTheDigestBoxAndShowsTheAboutMessage) {
  Type(u"ab");
  Backspace();
  // What is left after the first Backspace is "a", and this is its MD5.
  EXPECT_EQ(form.texts[kElementDigestBox], u"0CC175B9C0F1B6A831C399E269772661");
  Backspace();
  EXPECT_EQ(form.texts[kElementDigestBox], u"");
  // Emptying the box by typing is no error: it brings the about message, while a query on the same
  // empty box asks for the password.
  EXPECT_EQ(form.message, kTestMessages.about);
}

TEST_F(CheckControllerTest, EnterInAnEmptiedDigestBoxRecomputesAndQueries) {
  Type(u"secret");
  form.texts[kElementDigestBox] = u"";
  // Enter in the digest box starts from the password again, so the emptied box is filled before
  // the query goes out.
  PressEnterIn(kElementDigestBox);
  EXPECT_EQ(scan.calls, ExpectedQuery(kSecretDigestLower));
  EXPECT_EQ(form.texts[kElementDigestBox], kSecretDigest);
}

TEST_F(CheckControllerTest, TypingInTheDigestBoxDoesNothing) {
  Type(u"secret");
  form.log.clear();
  form.texts[kElementDigestBox] = u"typed by hand";
  // Without Enter the command is ignored: nothing is logged, so the hand-typed text is neither
  // replaced nor sent.
  controller.OnDigestCommand();
  EXPECT_TRUE(form.log.empty());
  EXPECT_TRUE(scan.calls.empty());
}

TEST_F(CheckControllerTest, QueryButtonSendsTheDigestOfTheCurrentTextAfterAPaste) {
  Type(u"old");
  form.texts[kElementPasswordBox] = u"secret";  // pasted: no command for it
  // Makes sure the box still shows the digest of "old", so that the right digest in the query can
  // only come from recomputing it in RunQuery.
  EXPECT_NE(form.texts[kElementDigestBox], kSecretDigest);
  controller.RunQuery();
  EXPECT_EQ(scan.calls, ExpectedQuery(kSecretDigestLower));
}

TEST_F(CheckControllerTest, APasswordWithNothingToHashSendsWhatTheDigestBoxHeld) {
  // Not white space to the wide test, but no bytes to hash: the digest step stops and the
  // box keeps what it showed.
  const std::u16string password(u"\0x", 2);
  // The length given above keeps the leading zero character; without it the string would end there
  // and be empty.
  form.texts[kElementPasswordBox] = password;
  form.texts[kElementDigestBox] = u"";
  controller.RunQuery();
  EXPECT_EQ(form.message, kTestMessages.digestMissing);
  EXPECT_TRUE(scan.calls.empty());

  form.texts[kElementDigestBox] = u" 0CC175B9C0F1B6A831C399E269772661 ";
  controller.RunQuery();
  // With no new digest, the box's own text is used, trimmed of its spaces and put in lower case.
  EXPECT_EQ(scan.calls, ExpectedQuery(u"0cc175b9c0f1b6a831c399e269772661"));
}

TEST_F(CheckControllerTest, IdentityIsHandedOverBeforeEveryQuery) {
  Type(u"secret");
  controller.RunQuery();
  identity = u"aaaaaaaa-bbbb-4ccc";
  server = u"10.0.0.1";
  controller.RunQuery();
  std::vector<ScanCall> expected = ExpectedQuery(kSecretDigestLower);
  expected.insert(expected.begin(),
                  {{"SetIdentity", u"1f2e3d4c-5b6a-4798", u"checkpass", kSecretDigestLower, 0},
                   {"QueryPassword", u"127.0.0.1:8391", kSecretDigestLower, u"", 0},
                   {"SetIdentity", u"1f2e3d4c-5b6a-4798", u"checkpass", u"", 0}});
  EXPECT_EQ(scan.calls, expected);
}

// The window binds its query library only once a query is coming: the controller asks for
// it when a password worth hashing is typed, and again right before a query, whose object
// it reads only after asking.
TEST_F(CheckControllerTest, TheQueryObjectIsMadeReadyWhenAPasswordIsTypedOrAQueryStarts) {
  queryObject = nullptr;
  runner.on_prepare = [&] { queryObject = &scan; };
  Type(u"  ");
  EXPECT_EQ(runner.prepared, 0) << "white space alone is no password";
  EXPECT_EQ(queryObject, nullptr);
  Type(u"s");
  EXPECT_EQ(runner.prepared, 1);
  EXPECT_EQ(queryObject, &scan);

  // Put in place without a change notice (no key typed): the query button still finds the
  // object made ready.
  queryObject = nullptr;
  form.texts[kElementPasswordBox] = u"secret";
  controller.RunQuery();
  EXPECT_EQ(runner.started, 1);
  EXPECT_EQ(scan.calls, ExpectedQuery(kSecretDigestLower));
}

// No query object, or a service setting that could not be used (an empty address).
// Without a query object nothing tells why; an address setting that was set but is
// unusable is named.
TEST_F(CheckControllerTest, WithoutAQueryObjectOrAddressAFailureIsShownAndNothingIsCalled) {
  for (const bool without_object : {true, false}) {
    queryObject = without_object ? nullptr : &scan;
    server = without_object ? u"127.0.0.1:8391" : u"";
    form.texts[kElementPasswordBox].clear();
    Type(u"secret");
    form.log.clear();
    controller.RunQuery();
    EXPECT_TRUE(scan.calls.empty());
    EXPECT_EQ(runner.started, 0);
    EXPECT_EQ(form.message,
              without_object ? kTestMessages.networkError : u"setting CHECKPASS_SERVER wrong");
    EXPECT_EQ(form.log, (std::vector<std::string>{"set 1006", "message", "select 1005 0 100",
                                                  "scroll 1005"}));
  }
}

TEST_F(CheckControllerTest, ShowPasswordToggledTwiceReturnsToTheMaskWithTheCaretAtTheEnd) {
  form.texts[kElementPasswordBox] = u"pass word";
  form.checked = true;
  controller.OnShowPasswordCommand();
  EXPECT_EQ(form.passwordChar, 0);
  // A mask of 0 shows the characters as they are. The text is set again after the mask changes,
  // and the selection from 9 to 9 puts the caret behind the nine characters of "pass word".
  EXPECT_EQ(form.log, (std::vector<std::string>{"mask 1005 0", "set 1005", "select 1005 9 9"}));

  form.log.clear();
  form.checked = false;
  controller.OnShowPasswordCommand();
  EXPECT_EQ(form.passwordChar, u'*');
  EXPECT_EQ(form.texts[kElementPasswordBox], u"pass word");
  // 42 is the character code of '*'.
  EXPECT_EQ(form.log, (std::vector<std::string>{"mask 1005 42", "set 1005", "select 1005 9 9"}));
}

TEST_F(CheckControllerTest, FocusingThePasswordBoxSelectsItsFirstHundredCharacters) {
  form.texts[kElementPasswordBox] = std::u16string(120, u'x');
  controller.OnPasswordFocused();
  // The range is fixed and doesn't follow the text: 100 of the 120 characters are selected here,
  // and the same numbers appear for the six of "secret".
  EXPECT_EQ(form.log, (std::vector<std::string>{"select 1005 0 100", "scroll 1005"}));
}

TEST_F(CheckControllerTest, ComputeDigestLeavesTheMessageAreaAlone) {
  form.texts[kElementPasswordBox] = u"secret";
  form.message = u"earlier verdict";
  controller.ComputeDigest();
  EXPECT_EQ(form.texts[kElementDigestBox], kSecretDigest);
  // Unlike typing, which shows the about message, computing the digest by itself leaves an earlier
  // verdict in place.
  EXPECT_EQ(form.message, u"earlier verdict");
}

TEST_F(CheckControllerTest, CommandsAreRoutedByElementId) {
  struct Case {
    UINT id;
    bool taken;
    std::vector<std::string> log;  // what the form saw
    size_t queries;                // calls into the query object
  };
  const Case cases[] = {
      {kElementComputeDigest, true, {"set 1006"}, 0},
      {kElementQueryButton,
       true,
       {"set 1006", "disable 2", "message", "enable 2", "message", "select 1005 0 100",
        "scroll 1005"},
       3},
      {kElementPasswordBox, true, {}, 0},  // a character: its change notice did the work
      {kElementDigestBox, true, {}, 0},
      {kElementShowPassword, true, {"mask 1005 42", "set 1005", "select 1005 6 6"}, 0},
      {0, false, {}, 0},
      {1007, false, {}, 0},
      {kElementMessageArea, false, {}, 0},
      {60001, false, {}, 0},
      {60003, false, {}, 0},
  };
  for (const Case& c : cases) {
    form.texts[kElementPasswordBox] = u"secret";
    form.log.clear();
    scan.calls.clear();
    EXPECT_EQ(controller.OnCommand(c.id), c.taken) << "element " << c.id;
    EXPECT_EQ(form.log, c.log) << "element " << c.id;
    EXPECT_EQ(scan.calls.size(), c.queries) << "element " << c.id;
  }
}

TEST_F(CheckControllerTest, ARunningQueryDisablesTheButtonShowsItselfAndStartsNoSecond) {
  runner.hold = true;
  Type(u"secret");
  form.log.clear();
  PressEnterIn(kElementPasswordBox);
  EXPECT_TRUE(controller.QueryRunning());
  // The log ends with the running message, because the held verdict hasn't come: no "enable 2" and
  // no selection yet.
  EXPECT_EQ(form.log, (std::vector<std::string>{"set 1006", "disable 2", "message"}));
  EXPECT_EQ(form.message, kTestMessages.queryRunning);
  EXPECT_TRUE(form.disabled.count(kElementQueryButton));

  // Enter in either box, the button's command and the dialog's close all go to RunQuery.
  form.log.clear();
  PressEnterIn(kElementPasswordBox);
  PressEnterIn(kElementDigestBox);
  controller.OnCommand(kElementQueryButton);
  EXPECT_EQ(runner.started, 1);
  // An empty log means the repeated requests were dropped at the start, before the digest was even
  // recomputed.
  EXPECT_TRUE(form.log.empty());

  runner.Finish();
  EXPECT_FALSE(controller.QueryRunning());
  EXPECT_FALSE(form.disabled.count(kElementQueryButton));
  EXPECT_EQ(form.message, kTestMessages.notLeaked);
  EXPECT_EQ(scan.calls, ExpectedQuery(kSecretDigestLower));
  // The next query may start.
  controller.RunQuery();
  // The runner still holds, so this second query stays pending when the test ends.
  EXPECT_EQ(runner.started, 2);
}

// The verdict belongs to the text that was queried: shown, with the password selected, only
// when the box holds that text when the verdict comes.
TEST_F(CheckControllerTest, TheVerdictIsShownOnlyWhileThePasswordIsTheQueriedOne) {
  struct Case {
    const char* change;
    std::u16string typed;     // typed while the query runs, each with its command
    std::u16string pasted;    // then set without a command
    bool backspaces = false;  // then as many Backspaces as typed characters
    bool shown;
    std::u16string digest_of;  // what the digest box shows afterwards
  };
  const Case cases[] = {
      {"nothing", u"", u"", false, true, u"secret"},
      {"a typed character", u"x", u"", false, false, u"secretx"},
      {"a paste", u"", u"other", false, false, u"secret"},
      {"typed and taken back", u"xy", u"", true, true, u"secret"},
  };
  for (const Case& c : cases) {
    form.texts.clear();
    form.message.clear();
    runner.hold = true;
    scan.verdict = kVerdictLeaked;
    Type(u"secret");
    controller.RunQuery();
    Type(c.typed);
    // The message keeps saying that the query runs, as the grey button does.
    EXPECT_EQ(form.message, kTestMessages.queryRunning) << c.change;
    if (!c.pasted.empty()) form.texts[kElementPasswordBox] = c.pasted;
    if (c.backspaces)
      for (size_t i = 0; i < c.typed.size(); ++i) Backspace();
    const std::u16string before = form.texts[kElementPasswordBox];
    form.log.clear();
    runner.Finish();
    EXPECT_EQ(form.texts[kElementPasswordBox], before) << c.change;
    EXPECT_FALSE(form.disabled.count(kElementQueryButton)) << c.change;
    EXPECT_EQ(form.message, c.shown ? kTestMessages.leaked : kTestMessages.about) << c.change;
    const bool selected =
        std::find(form.log.begin(), form.log.end(), "select 1005 0 100") != form.log.end();
    EXPECT_EQ(selected, c.shown) << c.change;
    EXPECT_EQ(form.texts[kElementDigestBox], DigestText(PasswordDigestBytes(c.digest_of)))
        << c.change;
  }
}

// What the query object tells beyond the verdict: the green verdict names the service and,
// when the service said it, the size of its list; a failure says which kind it was, and a
// wrong setting which one.
TEST_F(CheckControllerTest, ResultsSayWhatWasAskedAndWhyThereIsNoAnswer) {
  struct Case {
    INT32 verdict;
    QueryFailure failure;
    UINT64 list_size;
    std::u16string reason;
    std::u16string server;
    std::u16string message;
  };
  const Case cases[] = {
      {kVerdictNotLeaked, kFailureNone, 0, u"", u"127.0.0.1:8391", kTestMessages.notLeaked},
      {kVerdictNotLeaked, kFailureNone, 3558, u"", u"127.0.0.1:8391",
       u"<c color=008000>not among 3,558 of 127.0.0.1:8391</c>"},
      {kVerdictNotLeaked, kFailureNone, 1234567890, u"", u"https://api.pwnedpasswords.com/x",
       u"<c color=008000>not among 1,234,567,890 of api.pwnedpasswords.com</c>"},
      {kVerdictNotLeaked, kFailureNone, 7, u"", u"http://<b>evil</b>",
       u"<c color=008000>not among 7 of </c>"},
      {kVerdictLeaked, kFailureNone, 3558, u"", u"127.0.0.1:8391", kTestMessages.leaked},
      {kVerdictNoAnswer, kFailureSetting, 0, u"CHECKPASS_QUERY names no exchange",
       u"127.0.0.1:8391", u"setting CHECKPASS_QUERY wrong"},
      {kVerdictNoAnswer, kFailureSetting, 0, u"x: CHECKPASS_CA_FILE: bad (77)", u"h",
       u"setting CHECKPASS_CA_FILE wrong"},
      {kVerdictNoAnswer, kFailureSetting, 0, u"a setting", u"h", kTestMessages.networkError},
      {kVerdictNoAnswer, kFailureUnreachable, 0, u"refused", u"h", kTestMessages.unreachable},
      {kVerdictNoAnswer, kFailureIdentity, 0, u"name", u"h", kTestMessages.identityUnverified},
      {kVerdictNoAnswer, kFailureUnusableAnswer, 0, u"500", u"h", kTestMessages.unusableAnswer},
      {kVerdictNoAnswer, kFailureNone, 0, u"", u"h", kTestMessages.networkError},
  };
  for (const Case& c : cases) {
    server = c.server;
    runner.hold = true;
    form.texts.clear();
    Type(u"secret");
    controller.RunQuery();
    QueryResult result;
    result.verdict = c.verdict;
    result.failure = c.failure;
    result.listSize = c.list_size;
    result.reason = c.reason;
    controller.OnQueryFinished(result);
    EXPECT_EQ(form.message, c.message) << c.verdict << " " << c.failure << " " << c.list_size;
    runner.has_pending = false;
  }
}

TEST_F(CheckControllerTest, AVerdictWithoutMessageBringsBackWhatWasShownBeforeTheQuery) {
  Type(u"secret");
  controller.RunQuery();
  EXPECT_EQ(form.message, kTestMessages.notLeaked);
  scan.verdict = 3;
  controller.RunQuery();
  // The second query put the running message over the first verdict; code 3 has no message, so
  // that verdict returns rather than the about message.
  EXPECT_EQ(form.message, kTestMessages.notLeaked);
}

TEST_F(CheckControllerTest, AQueryThatCannotStartReportsTheNetworkAndFreesTheButton) {
  runner.refuse = true;
  Type(u"secret");
  controller.RunQuery();
  // A refused start brings no verdict, so the controller has to end the running state itself, or
  // the button would stay disabled.
  EXPECT_FALSE(controller.QueryRunning());
  EXPECT_FALSE(form.disabled.count(kElementQueryButton));
  EXPECT_EQ(form.message, kTestMessages.networkError);
  EXPECT_TRUE(scan.calls.empty());
}

// With another kind chosen, the query sends that kind's hash of the password, computed
// now; the digest box keeps showing the MD5.
TEST_F(CheckControllerTest, TheRangeKindsHashIsSentAndTheBoxKeepsTheMd5) {
  testsupport::ScopedEnvironment environment;
  const std::pair<const char*, std::u16string> cases[] = {
      {"sha1", u"e5e9fa1ba31ecd1ae84f75caaa474f3a663f05f4"},
      {"NTLM", u"878d8014606cda29677a44efa1353fc7"},
      {"md5", kSecretDigestLower},
      {"unknown", kSecretDigestLower},
  };
  for (const auto& [mode, sent] : cases) {
    environment.Set("CHECKPASS_RANGE_MODE", std::string(mode));
    form.texts.clear();
    scan.calls.clear();
    Type(u" secret");
    PressEnterIn(kElementPasswordBox);
    EXPECT_EQ(scan.calls, ExpectedQuery(sent)) << mode;
    EXPECT_EQ(form.texts[kElementDigestBox], kSecretDigest) << mode;
  }
}

// A leaked verdict that comes with a count says it, grouped by threes; without a count, or
// from an object without the details interface, it is the plain leaked message.
TEST_F(CheckControllerTest, ALeakedVerdictSaysHowOftenThePasswordWasSeen) {
  struct Case {
    INT32 verdict;
    UINT64 count;
    bool details;
    std::u16string message;
  };
  const Case cases[] = {
      {kVerdictLeaked, 37359, true, u"<c color=FF0000>leaked, seen 37,359 times</c>"},
      {kVerdictLeaked, 2, true, u"<c color=FF0000>leaked, seen 2 times</c>"},
      {kVerdictLeaked, 1000, true, u"<c color=FF0000>leaked, seen 1,000 times</c>"},
      {kVerdictLeaked, 1, true, kTestMessages.leakedSeenOnce},
      {kVerdictLeaked, 18446744073709551615u, true,
       u"<c color=FF0000>leaked, seen 18,446,744,073,709,551,615 times</c>"},
      {kVerdictLeaked, 0, true, kTestMessages.leaked},
      {kVerdictLeaked, 37359, false, kTestMessages.leaked},
      {kVerdictNotLeaked, 37359, true, kTestMessages.notLeaked},
      {kVerdictNoAnswer, 37359, true, kTestMessages.networkError},
  };
  for (const Case& c : cases) {
    form.texts.clear();
    scan.verdict = c.verdict;
    scan.count = c.count;
    runner.details = c.details ? &scan : nullptr;
    Type(u"secret");
    controller.RunQuery();
    EXPECT_EQ(form.message, c.message) << c.count;
  }
}

TEST(LeakedMessageWithCount, FallsBackToThePlainMessageWithoutAPlaceholder) {
  CheckMessages messages = kTestMessages;
  messages.leakedSeen = u"no placeholder";
  EXPECT_EQ(LeakedMessageWithCount(messages, 5), kTestMessages.leaked);
  messages.leakedSeenOnce.clear();
  messages.leakedSeen = u"%count%";
  EXPECT_EQ(LeakedMessageWithCount(messages, 1), u"1");
  EXPECT_EQ(LeakedMessageWithCount(messages, 999), u"999");
  EXPECT_EQ(LeakedMessageWithCount(messages, 1234567), u"1,234,567");
}

}  // namespace
