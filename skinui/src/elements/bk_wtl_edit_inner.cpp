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

void CInnerEdit::ShowPrompt() {
  SendMessage(EM_SETPASSWORDCHAR, 0, 0);
  SetWindowText(promptText.c_str());
  promptShown = true;
}

void CInnerEdit::OnSetFocus(HWND losing) {
  if (WindowText() == promptText) {
    SendMessage(EM_SETPASSWORDCHAR, passwordChar, 0);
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

int CInnerEdit::OnSetText(LPCWSTR text) {
  promptShown = (text != nullptr ? std::u16string(text) : std::u16string()) == promptText;
  SetMsgHandled(FALSE);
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
