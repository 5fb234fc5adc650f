#include "check_controller.h"

#include <algorithm>

#include "password_digest.h"
#include "wide_text.h"

namespace {

constexpr int kPasswordSelectionEnd = 100;
constexpr WCHAR kPasswordMask = u'*';

// The message of a verdict code; null for codes that show nothing.
const std::u16string* VerdictMessage(const CheckMessages& messages, INT32 verdict) {
  switch (verdict) {
    case kVerdictNotLeaked:
      return &messages.notLeaked;
    case kVerdictLeaked:
      return &messages.leaked;
    case kVerdictNoAnswer:
      return &messages.networkError;
    default:
      return nullptr;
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
      queryObject_(queryObject),
      clientIdentity_(clientIdentity),
      serverAddress_(serverAddress),
      messages_(messages),
      shownMessage_(messages.about) {}

bool CCheckController::OnCommand(UINT elementId) {
  switch (elementId) {
    case kElementComputeDigest:
      ComputeDigest();
      return true;
    case kElementQueryButton:
      RunQuery();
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
  std::string bytes = PasswordDigestBytes(view_.GetElementText(kElementPasswordBox));
  if (bytes.empty()) {
    ReportPasswordMissing();
    return;
  }
  view_.SetElementText(kElementDigestBox, DigestText(bytes));
}

void CCheckController::RunQuery() {
  // One query at a time: Enter and the query button do nothing while one runs.
  if (queryRunning_) return;
  std::u16string password = view_.GetElementText(kElementPasswordBox);
  if (TrimWide(password).empty()) {
    ReportPasswordMissing();
    return;
  }
  ComputeDigest();

  std::u16string digest = TrimWide(view_.GetElementText(kElementDigestBox));
  if (digest.empty()) {
    ShowMessage(messages_.digestMissing);
    return;
  }
  digest = ToLowerWide(digest);

  // Without a query object there is no exchange; the user hears that the network failed.
  if (queryObject_ == nullptr) {
    ShowMessage(messages_.networkError);
    SelectPassword();
    return;
  }
  queryRunning_ = true;
  queriedPassword_ = std::move(password);
  ShowQueryRunning(true);
  if (!runner_.StartQuery(QueryCall{queryObject_, clientIdentity_, digest, serverAddress_}))
    OnQueryFinished(kVerdictNoAnswer);
}

void CCheckController::OnQueryFinished(INT32 verdict) {
  if (!queryRunning_) return;
  queryRunning_ = false;
  const bool sameText = view_.GetElementText(kElementPasswordBox) == queriedPassword_;
  ForgetQueriedPassword();
  ShowQueryRunning(false);
  if (!sameText) {
    // The verdict is about a password the box no longer holds. Typing has put the about
    // message up already; a change without a command left the running message up.
    if (showingQueryRunning_) ShowMessage(messages_.about);
    return;
  }
  const std::u16string* message = VerdictMessage(messages_, verdict);
  ShowMessage(message != nullptr ? *message : messageBeforeQuery_);
  SelectPassword();
}

void CCheckController::OnPasswordCommand() {
  if (view_.WasEnterPressed(kElementPasswordBox)) {
    RunQuery();
    return;
  }
  ComputeDigest();
  ShowMessage(messages_.about);
  if (TrimWide(view_.GetElementText(kElementPasswordBox)).empty())
    view_.SetElementText(kElementDigestBox, std::u16string());
}

void CCheckController::OnDigestCommand() {
  if (view_.WasEnterPressed(kElementDigestBox)) RunQuery();
}

void CCheckController::OnShowPasswordCommand() {
  view_.SetEditPasswordChar(kElementPasswordBox,
                            view_.IsElementChecked(kElementShowPassword) ? 0 : kPasswordMask);
  std::u16string text = view_.GetElementText(kElementPasswordBox);
  view_.SetElementText(kElementPasswordBox, text);
  int end = static_cast<int>(text.size());
  view_.SetEditSelection(kElementPasswordBox, end, end);
}

void CCheckController::OnPasswordFocused() {
  SelectPassword();
}

void CCheckController::ShowMessage(const std::u16string& markup) {
  shownMessage_ = markup;
  showingQueryRunning_ = false;
  view_.ShowRichMessage(markup);
}

// The query button is disabled and the message area says that a query runs; afterwards
// the button is enabled again (the message is the verdict's business).
void CCheckController::ShowQueryRunning(bool running) {
  view_.SetElementEnabled(kElementQueryButton, !running);
  if (!running) return;
  messageBeforeQuery_ = shownMessage_;
  ShowMessage(messages_.queryRunning);
  showingQueryRunning_ = true;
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
  std::fill(queriedPassword_.begin(), queriedPassword_.end(), u'\0');
  queriedPassword_.clear();
}
