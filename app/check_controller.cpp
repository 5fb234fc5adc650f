#include "check_controller.h"

#include <algorithm>

#include <querylib/http_client_preload.h>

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
  if (query_running_) return;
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
  if (query_object_ == nullptr) {
    ShowMessage(messages_.networkError);
    SelectPassword();
    return;
  }
  query_running_ = true;
  queried_password_ = std::move(password);
  ShowQueryRunning(true);
  if (!runner_.StartQuery(QueryCall{query_object_, client_identity_, digest, server_address_}))
    OnQueryFinished(kVerdictNoAnswer);
}

void CCheckController::OnQueryFinished(INT32 verdict) {
  if (!query_running_) return;
  query_running_ = false;
  const bool sameText = view_.GetElementText(kElementPasswordBox) == queried_password_;
  ForgetQueriedPassword();
  ShowQueryRunning(false);
  if (!sameText) {
    // The verdict is about a password the box no longer holds. Typing has put the about
    // message up already; a change without a command left the running message up.
    if (showing_query_running_) ShowMessage(messages_.about);
    return;
  }
  const std::u16string* message = VerdictMessage(messages_, verdict);
  ShowMessage(message != nullptr ? *message : message_before_query_);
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

// A changed password also replaces a verdict about the old one with the about message. A
// digest box that already shows the text's digest is left as it is (the show-password toggle
// writes the same text back).
void CCheckController::OnPasswordChanged() {
  const std::string bytes = PasswordDigestBytes(view_.GetElementText(kElementPasswordBox));
  // A password is being typed: a query is likely, its HTTP client may load meanwhile.
  if (!bytes.empty()) querylib::PreloadHttpClientInBackground();
  const std::u16string digest = bytes.empty() ? std::u16string() : DigestText(bytes);
  if (digest == view_.GetElementText(kElementDigestBox)) return;
  view_.SetElementText(kElementDigestBox, digest);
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
  std::fill(queried_password_.begin(), queried_password_.end(), u'\0');
  queried_password_.clear();
}
