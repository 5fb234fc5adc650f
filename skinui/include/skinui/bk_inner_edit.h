// The EDIT control inside an edit box: a superclass of "EDIT" whose map runs before the
// control's own processing. It keeps the prompt (a text shown while the box is empty and
// unfocused), colours its text through the reflected WM_CTLCOLOREDIT and tells the owner
// dialog when it gains or loses the focus.
#pragma once

#include <string>

#include <win32/atl_message_map.h>
#include <win32/atl_window_impl.h>
#include <win32/windows.h>

// Posted to the owner dialog (the parent of the hosting window) when the EDIT control gains
// the focus: wParam the window that lost it, lParam the box's control id.
#define WM_BKEDIT_SETFOCUS 3011
// Posted when the EDIT control loses the focus: wParam the window that receives it.
#define WM_BKEDIT_KILLFOCUS 3020

// Text colours of the control: grey for the prompt, black for typed text.
constexpr COLORREF kBkEditPromptColour = RGB(0x66, 0x66, 0x66);
constexpr COLORREF kBkEditTextColour = RGB(0, 0, 0);

class CInnerEdit : public ATL::CWindowImpl<CInnerEdit> {
 public:
  DECLARE_WND_SUPERCLASS(nullptr, u"EDIT")

  BEGIN_MSG_MAP_EX(CInnerEdit)
  MSG_WM_SETFOCUS(OnSetFocus)
  MSG_WM_KILLFOCUS(OnKillFocus)
  MSG_WM_SETTEXT(OnSetText)
  MESSAGE_HANDLER(EM_SETPASSWORDCHAR, OnSetPasswordChar)
  MESSAGE_HANDLER(WM_PAINT, OnBeforePaint)
  MESSAGE_HANDLER(WM_PRINTCLIENT, OnBeforePaint)
  MSG_WM_SETCURSOR(OnSetCursor)
  MSG_WM_ERASEBKGND(OnEraseBkgnd)
  MSG_OCM_CTLCOLOREDIT(OnReflectedCtlColorEdit)
  DEFAULT_REFLECTION_HANDLER()
  END_MSG_MAP()

  // Shows the prompt: no password character, the prompt as the window text.
  void ShowPrompt();
  // True while the control shows its prompt and nothing else.
  bool IsShowingPrompt() const;

  // The prompt text shown while the box is empty and unfocused.
  std::u16string promptText;
  // Sent as lParam of the focus notices: the box's control id.
  int notifyParam = 0;
  // True while the control shows its prompt.
  bool promptShown = false;
  // The password character put back when the prompt goes away (0: none): the box's own,
  // or the one the owner last asked for with EM_SETPASSWORDCHAR.
  WCHAR passwordChar = 0;

 private:
  void OnSetFocus(HWND losing);
  void OnKillFocus(HWND receiving);
  int OnSetText(LPCWSTR text);
  LRESULT OnSetPasswordChar(UINT message, WPARAM wparam, LPARAM lparam, BOOL& handled);
  LRESULT OnBeforePaint(UINT message, WPARAM wparam, LPARAM lparam, BOOL& handled);

  // The prompt goes: the password character comes back.
  void LeavePrompt();
  // Sets the control's password character without taking it for the owner's wish.
  void SetOwnPasswordChar(WCHAR mask);
  BOOL OnSetCursor(HWND window, UINT hit_test, UINT mouse_message);
  BOOL OnEraseBkgnd(HDC dc);
  HBRUSH OnReflectedCtlColorEdit(HDC dc, HWND control);

  std::u16string WindowText() const;
  // Posts a focus notice to the parent of the control's parent.
  void NotifyOwner(UINT message, HWND other) const;

  HCURSOR ibeam_ = nullptr;
  bool setting_own_mask_ = false;
};
