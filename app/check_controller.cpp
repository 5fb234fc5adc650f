#include "check_controller.h"

#include "check_messages.h"
#include "password_digest.h"
#include "wide_text.h"

namespace {

constexpr const char16_t* kProductTag = u"checkpass";
constexpr int kPasswordSelectionEnd = 100;
constexpr WCHAR kPasswordMask = u'*';

// The message of a verdict code; null for codes that show nothing.
const char16_t* VerdictMessage(INT32 verdict) {
  switch (verdict) {
    case kVerdictNotLeaked:
      return kMessageNotLeaked;
    case kVerdictLeaked:
      return kMessageLeaked;
    case kVerdictNoAnswer:
      return kMessageNetworkError;
    default:
      return nullptr;
  }
}

}  // namespace

CCheckController::CCheckController(ICheckView& view, ICloudScan* const& queryObject,
                                   const std::u16string& clientIdentity,
                                   const std::u16string& serverAddress)
    : view_(view),
      queryObject_(queryObject),
      clientIdentity_(clientIdentity),
      serverAddress_(serverAddress) {}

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
  if (TrimWide(view_.GetElementText(kElementPasswordBox)).empty()) {
    ReportPasswordMissing();
    return;
  }
  ComputeDigest();

  std::u16string digest = TrimWide(view_.GetElementText(kElementDigestBox));
  if (digest.empty()) {
    view_.ShowRichMessage(kMessageDigestMissing);
    return;
  }
  digest = ToLowerWide(digest);

  // Without a query object there is no exchange; the user hears that the network failed.
  INT32 verdict = kVerdictNoAnswer;
  if (queryObject_ != nullptr) {
    queryObject_->SetIdentity(clientIdentity_.c_str(), kProductTag, digest.c_str());
    verdict = queryObject_->QueryPassword(serverAddress_.c_str(), digest.c_str(), 0);
  }
  if (const char16_t* message = VerdictMessage(verdict)) view_.ShowRichMessage(message);

  SelectPassword();
}

void CCheckController::OnPasswordCommand() {
  if (view_.WasEnterPressed(kElementPasswordBox)) {
    RunQuery();
    return;
  }
  ComputeDigest();
  view_.ShowRichMessage(kMessageAbout);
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
  const std::u16string digest = bytes.empty() ? std::u16string() : DigestText(bytes);
  if (digest == view_.GetElementText(kElementDigestBox)) return;
  view_.SetElementText(kElementDigestBox, digest);
  view_.ShowRichMessage(kMessageAbout);
}

void CCheckController::ReportPasswordMissing() {
  view_.FocusEditBox(kElementPasswordBox);
  view_.ShowRichMessage(kMessagePasswordMissing);
}

void CCheckController::SelectPassword() {
  view_.SetEditSelection(kElementPasswordBox, 0, kPasswordSelectionEnd);
  view_.ScrollEditCaret(kElementPasswordBox);
}
