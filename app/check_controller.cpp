#include "check_controller.h"

#include "password_digest.h"
#include "wide_text.h"

namespace {

constexpr const char16_t* kProductTag = u"checkpass";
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

CCheckController::CCheckController(ICheckView& view, ICloudScan* const& queryObject,
                                   const std::u16string& clientIdentity,
                                   const std::u16string& serverAddress,
                                   const CheckMessages& messages)
    : view_(view),
      queryObject_(queryObject),
      clientIdentity_(clientIdentity),
      serverAddress_(serverAddress),
      messages_(messages) {}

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
    view_.ShowRichMessage(messages_.digestMissing);
    return;
  }
  digest = ToLowerWide(digest);

  // Without a query object there is no exchange; the user hears that the network failed.
  INT32 verdict = kVerdictNoAnswer;
  if (queryObject_ != nullptr) {
    queryObject_->SetIdentity(clientIdentity_.c_str(), kProductTag, digest.c_str());
    verdict = queryObject_->QueryPassword(serverAddress_.c_str(), digest.c_str(), 0);
  }
  if (const std::u16string* message = VerdictMessage(messages_, verdict))
    view_.ShowRichMessage(*message);

  SelectPassword();
}

void CCheckController::OnPasswordCommand() {
  if (view_.WasEnterPressed(kElementPasswordBox)) {
    RunQuery();
    return;
  }
  ComputeDigest();
  view_.ShowRichMessage(messages_.about);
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

void CCheckController::ReportPasswordMissing() {
  view_.FocusEditBox(kElementPasswordBox);
  view_.ShowRichMessage(messages_.passwordMissing);
}

void CCheckController::SelectPassword() {
  view_.SetEditSelection(kElementPasswordBox, 0, kPasswordSelectionEnd);
  view_.ScrollEditCaret(kElementPasswordBox);
}
