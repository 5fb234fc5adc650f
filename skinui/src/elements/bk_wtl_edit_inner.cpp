#include <skinui/bk_inner_edit.h>

std::u16string CInnerEdit::WindowText() const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int copied = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void CInnerEdit::NotifyOwner(UINT message, HWND other) const {
  HWND owner = ::GetParent(::GetParent(m_hWnd));
  if (owner != nullptr)
    ::PostMessageW(owner, message, reinterpret_cast<WPARAM>(other),
                   static_cast<LPARAM>(notifyParam));
}

void CInnerEdit::SetOwnPasswordChar(WCHAR mask) {
  setting_own_mask_ = true;
  SendMessage(EM_SETPASSWORDCHAR, mask, 0);
  setting_own_mask_ = false;
}

void CInnerEdit::ShowPrompt() {
  SetOwnPasswordChar(0);
  SetWindowText(promptText.c_str());
  promptShown = true;
}

bool CInnerEdit::IsShowingPrompt() const {
  return promptShown && WindowText() == promptText;
}

void CInnerEdit::LeavePrompt() {
  if (!promptShown) return;
  SetOwnPasswordChar(passwordChar);
  promptShown = false;
}

void CInnerEdit::OnSetFocus(HWND losing) {
  if (WindowText() == promptText) {
    SetOwnPasswordChar(passwordChar);
    SetWindowText(u"");
  }
  // After the text is cleared: clearing to an empty prompt would otherwise count as
  // showing it, and what the user types next would come out grey.
  promptShown = false;
  NotifyOwner(WM_BKEDIT_SETFOCUS, losing);
  SetMsgHandled(FALSE);
}

void CInnerEdit::OnKillFocus(HWND receiving) {
  if (::GetWindowTextLengthW(m_hWnd) == 0) ShowPrompt();
  NotifyOwner(WM_BKEDIT_KILLFOCUS, receiving);
  SetMsgHandled(FALSE);
}

// A text other than the prompt (the owner's, while the box is unfocused) takes the mask back
// before it is shown: the prompt's removal of the mask never shows a password.
int CInnerEdit::OnSetText(LPCWSTR text) {
  const bool prompt = (text != nullptr ? std::u16string(text) : std::u16string()) == promptText;
  if (!prompt) LeavePrompt();
  promptShown = prompt;
  SetMsgHandled(FALSE);
  return 0;
}

// The owner's own choice of mask is kept for when the prompt goes; while the prompt shows,
// it stays unmasked.
LRESULT CInnerEdit::OnSetPasswordChar(UINT, WPARAM wparam, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (setting_own_mask_) return 0;
  passwordChar = static_cast<WCHAR>(wparam);
  if (promptShown) handled = TRUE;
  return 0;
}

// Text that came in any other way while the prompt showed (EM_REPLACESEL, a paste sent by
// another window) takes the mask back before it is drawn.
LRESULT CInnerEdit::OnBeforePaint(UINT, WPARAM, LPARAM, BOOL& handled) {
  if (promptShown && WindowText() != promptText) LeavePrompt();
  handled = FALSE;
  return 0;
}

BOOL CInnerEdit::OnSetCursor(HWND, UINT, UINT) {
  if (ibeam_ == nullptr) ibeam_ = ::LoadCursorW(nullptr, IDC_IBEAM);
  if (ibeam_ == nullptr) {
    SetMsgHandled(FALSE);
    return FALSE;
  }
  ::SetCursor(ibeam_);
  return TRUE;
}

BOOL CInnerEdit::OnEraseBkgnd(HDC) {
  return TRUE;
}

HBRUSH CInnerEdit::OnReflectedCtlColorEdit(HDC dc, HWND) {
  ::SetTextColor(dc, promptShown ? kBkEditPromptColour : kBkEditTextColour);
  return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
}
