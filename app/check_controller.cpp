#include "check_controller.h"

#include <algorithm>
#include <optional>

#include <querylib/http_client_preload.h>

#include "kind_hash.h"
#include "password_digest.h"
#include "verdict_text.h"
#include "wide_text.h"
#include "wiped_text.h"

namespace {

constexpr int kPasswordSelectionEnd = 100;
constexpr WCHAR kPasswordMask = u'*';

const std::u16string& OrGeneral(const std::u16string& message, const CheckMessages& messages) {
  return message.empty() ? messages.networkError : message;
}

// The message of a query's result: the verdict, saying what was asked, or why there is
// none; nothing for codes that show nothing.
std::optional<std::u16string> ResultMessage(const CheckMessages& messages,
                                            const QueryResult& result,
                                            const std::u16string& serverAddress) {
  switch (result.verdict) {
    case kVerdictNotLeaked: {
      const std::u16string service = ServiceDisplayName(serverAddress);
      if (result.listSize != 0 && !messages.notLeakedCounted.empty())
        return FillMessage(messages.notLeakedCounted, service, GroupedCount(result.listSize));
      return FillMessage(messages.notLeaked, service);
    }
    case kVerdictLeaked:
      return result.count != 0 ? LeakedMessageWithCount(messages, result.count) : messages.leaked;
    case kVerdictNoAnswer:
      switch (result.failure) {
        case kFailureSetting: {
          std::u16string setting = SettingNamedIn(result.reason);
          if (setting.empty()) return messages.networkError;
          return FillMessage(OrGeneral(messages.settingWrong, messages), setting);
        }
        case kFailureUnreachable:
          return OrGeneral(messages.unreachable, messages);
        case kFailureIdentity:
          return OrGeneral(messages.identityUnverified, messages);
        case kFailureUnusableAnswer:
          return OrGeneral(messages.unusableAnswer, messages);
        default:
          return messages.networkError;
      }
    default:
      return std::nullopt;
  }
}

}  // namespace

CCheckController::CCheckController(ICheckView& view, IQueryRunner& runner,
                                   ICloudScan* const& queryObject,
                                   const std::u16string& clientIdentity,
                                   const std::u16string& serverAddress,
                                   const CheckMessages& messages)
    : view_(view),
      runner_(runner),
      query_object_(queryObject),
      client_identity_(clientIdentity),
      server_address_(serverAddress),
      messages_(messages),
      shown_message_(messages.about) {}

bool CCheckController::OnCommand(UINT elementId) {
  switch (elementId) {
    case kElementComputeDigest:
      ComputeDigest();
      return true;
    case kElementQueryButton:
      RunQuery();
      WipeStackBelow();
      return true;
    case kElementPasswordBox:
      OnPasswordCommand();
      return true;
    case kElementDigestBox:
      OnDigestCommand();
      return true;
    case kElementShowPassword:
      OnShowPasswordCommand();
      return true;
    default:
      return false;
  }
}

void CCheckController::ComputeDigest() {
  std::u16string password = view_.GetElementText(kElementPasswordBox);
  std::string bytes = PasswordDigestBytes(password);
  std::u16string digest;
  const WipeAtExit wipe(password, bytes, digest);
  if (bytes.empty()) {
    ReportPasswordMissing();
    return;
  }
  digest = DigestText(bytes);
  view_.SetElementText(kElementDigestBox, digest);
}

void CCheckController::RunQuery() {
  // One query at a time: Enter and the query button do nothing while one runs.
  if (query_running_) return;
  std::u16string password = view_.GetElementText(kElementPasswordBox);
  std::u16string trimmed = TrimWide(password);
  std::u16string shown;
  std::u16string digest;
  const WipeAtExit wipe(password, trimmed, shown, digest);
  if (trimmed.empty()) {
    ReportPasswordMissing();
    return;
  }
  ComputeDigest();

  shown = view_.GetElementText(kElementDigestBox);
  Wipe(trimmed);
  trimmed = TrimWide(shown);
  if (trimmed.empty()) {
    ShowMessage(messages_.digestMissing);
    return;
  }
  digest = ToLowerWide(trimmed);
  // Another kind of hash is computed now, for this query only; the digest box keeps the MD5.
  const RangeKind kind = RangeKindSetting();
  if (kind != RangeKind::kMd5) {
    Wipe(digest);
    digest = KindHashText(password, kind);
  }

  // Without a query object, a usable service address or the kind's hash there is no
  // exchange; the user hears that no usable answer came, and nothing is sent.
  runner_.PrepareQueries();
  if (query_object_ == nullptr || server_address_.empty() || digest.empty()) {
    QueryResult result;
    if (query_object_ != nullptr && server_address_.empty()) {
      // The address setting is set but unusable (said on stderr when it was read).
      result.failure = kFailureSetting;
      result.reason = u"CHECKPASS_SERVER";
    }
    ShowMessage(*ResultMessage(messages_, result, server_address_));
    SelectPassword();
    return;
  }
  query_running_ = true;
  Wipe(queried_password_);
  queried_password_ = password;
  ShowQueryRunning(true);
  QueryCall call;
  call.object = query_object_;
  call.identity = client_identity_;
  call.digest = digest;
  call.server = server_address_;
  if (!runner_.StartQuery(std::move(call))) OnQueryFinished(kVerdictNoAnswer);
}

void CCheckController::OnQueryFinished(INT32 verdict) {
  QueryResult result;
  result.verdict = verdict;
  OnQueryFinished(result);
}

void CCheckController::OnQueryFinished(const QueryResult& result) {
  if (!query_running_) return;
  query_running_ = false;
  std::u16string password = view_.GetElementText(kElementPasswordBox);
  const bool sameText = password == queried_password_;
  Wipe(password);
  ForgetQueriedPassword();
  ShowQueryRunning(false);
  if (!sameText) {
    // The verdict is about a password the box no longer holds: the about message, as for
    // any change.
    if (showing_query_running_) ShowMessage(messages_.about);
    return;
  }
  const std::optional<std::u16string> message = ResultMessage(messages_, result, server_address_);
  ShowMessage(message ? *message : message_before_query_);
  SelectPassword();
}

// A typed character has already changed the text, and the change notice that came with it
// (OnPasswordChanged) has put the digest and the about message up: the character's command
// leaves them, so that each keystroke hashes once and writes the digest box once.
void CCheckController::OnPasswordCommand() {
  if (view_.WasEnterPressed(kElementPasswordBox)) {
    RunQuery();
    WipeStackBelow();
  }
}

void CCheckController::OnDigestCommand() {
  if (!view_.WasEnterPressed(kElementDigestBox)) return;
  RunQuery();
  WipeStackBelow();
}

void CCheckController::OnShowPasswordCommand() {
  view_.SetEditPasswordChar(kElementPasswordBox,
                            view_.IsElementChecked(kElementShowPassword) ? 0 : kPasswordMask);
  std::u16string text = view_.GetElementText(kElementPasswordBox);
  const WipeAtExit wipe(text);
  view_.SetElementText(kElementPasswordBox, text);
  int end = static_cast<int>(text.size());
  view_.SetEditSelection(kElementPasswordBox, end, end);
}

void CCheckController::OnPasswordFocused() {
  SelectPassword();
}

// The one place where editing the password computes its digest. A changed password also
// replaces a verdict about the old one with the about message. A password that is white
// space only (by the wide test, as the query's) empties the digest box. A digest box that
// already shows the text's digest is left as it is (the show-password toggle writes the
// same text back).
void CCheckController::OnPasswordChanged() {
  std::u16string password = view_.GetElementText(kElementPasswordBox);
  std::u16string trimmed = TrimWide(password);
  std::string bytes = trimmed.empty() ? std::string() : PasswordDigestBytes(password);
  // A password is being typed: a query is likely, so the query object is made ready and its
  // HTTP client may load meanwhile. In this order: the client's loading on its thread holds
  // the dynamic loader's lock, which the query library's own loading would wait for.
  if (!bytes.empty()) {
    runner_.PrepareQueries();
    querylib::PreloadHttpClientInBackground();
  }
  std::u16string digest = bytes.empty() ? std::u16string() : DigestText(bytes);
  std::u16string shown = view_.GetElementText(kElementDigestBox);
  const WipeAtExit wipe(password, trimmed, bytes, digest, shown);
  // An emptied box keeps nothing to undo either: its undo step held the password.
  if (password.empty()) view_.ForgetEditUndo(kElementPasswordBox);
  WipeStackBelow();
  if (digest == shown) return;
  view_.SetElementText(kElementDigestBox, digest);
  ShowAboutUnlessQueryRuns();
}

// While a query runs the message area keeps saying so, as the grey button does; the
// verdict about the old text is dropped when it comes.
void CCheckController::ShowAboutUnlessQueryRuns() {
  if (query_running_) return;
  ShowMessage(messages_.about);
}

void CCheckController::ShowMessage(const std::u16string& markup) {
  shown_message_ = markup;
  showing_query_running_ = false;
  view_.ShowRichMessage(markup);
}

// The query button is disabled and the message area says that a query runs; afterwards
// the button is enabled again (the message is the verdict's business).
void CCheckController::ShowQueryRunning(bool running) {
  view_.SetElementEnabled(kElementQueryButton, !running);
  if (!running) return;
  message_before_query_ = shown_message_;
  ShowMessage(messages_.queryRunning);
  showing_query_running_ = true;
}

void CCheckController::ReportPasswordMissing() {
  view_.FocusEditBox(kElementPasswordBox);
  ShowMessage(messages_.passwordMissing);
}

void CCheckController::SelectPassword() {
  view_.SetEditSelection(kElementPasswordBox, 0, kPasswordSelectionEnd);
  view_.ScrollEditCaret(kElementPasswordBox);
}

// The copy of the password is overwritten before it is let go.
void CCheckController::ForgetQueriedPassword() {
  Wipe(queried_password_);
}
