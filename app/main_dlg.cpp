#include "main_dlg.h"

#include <cstdio>
#include <string>

#include <skinui/bk_string.h>

#include "client_identity.h"
#include "program_strings.h"
#include "server_address.h"

namespace {

constexpr UINT kMainLayoutId = 103;
constexpr WORD kProgramIconId = 100;
// The system commands the title-bar buttons send: the command with 2 in its low bits.
constexpr WPARAM kMinimizeFromButton = SC_MINIMIZE | 2;
constexpr WPARAM kMaximizeFromButton = SC_MAXIMIZE | 2;
constexpr WPARAM kRestoreFromButton = SC_RESTORE | 2;
constexpr int kResultClosed = 2;

// A failure's reason for stderr; the library gives it in ASCII, anything else shows as '?'.
std::string ReasonText(const std::u16string& reason) {
  std::string text;
  for (char16_t c : reason) text.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  return text;
}

}  // namespace

CMainDlg::CMainDlg()
    : CBkDialogImpl<CMainDlg>(kMainLayoutId),
      server_address_(QueryServerAddress()),
      messages_(CheckMessagesFromStringTable()),
      caps_lock_notice_(BkString::Get(kStringCapsLockOn) ? BkString::Get(kStringCapsLockOn) : u"",
                        messages_.about),
      controller_(*this, *this, binding_.QueryObject(), client_identity_, server_address_,
                  messages_) {}

CMainDlg::~CMainDlg() = default;

CBkWindow* CMainDlg::Element(UINT id) {
  return View().FindElement(static_cast<int>(id));
}

CBkWtlEditWapper* CMainDlg::EditBox(UINT id) {
  return dynamic_cast<CBkWtlEditWapper*>(Element(id));
}

// Null when the element is missing, is not an edit box or has no control yet. The edit operations
// below test for this and then do nothing.
HWND CMainDlg::EditControl(UINT id) {
  CBkWtlEditWapper* box = EditBox(id);
  if (!box) return nullptr;
  HWND* control = box->GetControlHwnd();
  return control ? *control : nullptr;
}

std::u16string CMainDlg::GetElementText(UINT id) {
  CBkWindow* element = Element(id);
  if (!element) return {};
  LPCWSTR text = element->GetText();
  std::u16string copy = text ? std::u16string(text) : std::u16string();
  // An edit box's text (the password) stays in its control alone.
  if (CBkWtlEditWapper* box = EditBox(id)) box->ForgetText();
  return copy;
}

void CMainDlg::ForgetEditUndo(UINT id) {
  if (HWND control = EditControl(id)) ::SendMessageW(control, EM_EMPTYUNDOBUFFER, 0, 0);
}

void CMainDlg::SetElementText(UINT id, const std::u16string& text) {
  CBkWindow* element = Element(id);
  if (!element) return;
  View().RedrawElement(element);
  element->SetText(text.c_str());
  View().RedrawElement(element);
}

void CMainDlg::ShowRichMessage(const std::u16string& markup) {
  View().SetRichText(static_cast<int>(kElementMessageArea),
                     caps_lock_notice_.OnMessage(markup).c_str());
}

bool CMainDlg::IsElementChecked(UINT id) {
  CBkWindow* element = Element(id);
  return element && (element->GetState() & ELEM_CHECKED) != 0;
}

void CMainDlg::FocusEditBox(UINT id) {
  if (HWND control = EditControl(id)) ::SetFocus(control);
}

void CMainDlg::SetEditSelection(UINT id, int start, int end) {
  if (HWND control = EditControl(id))
    ::SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void CMainDlg::ScrollEditCaret(UINT id) {
  if (HWND control = EditControl(id)) ::SendMessageW(control, EM_SCROLLCARET, 0, 0);
}

void CMainDlg::SetEditPasswordChar(UINT id, WCHAR mask) {
  if (HWND control = EditControl(id)) ::SendMessageW(control, EM_SETPASSWORDCHAR, mask, 0);
}

bool CMainDlg::WasEnterPressed(UINT id) {
  CBkWtlEditWapper* box = EditBox(id);
  return box && box->enterPressed;
}

void CMainDlg::SetElementEnabled(UINT id, bool enabled) {
  CBkWindow* element = Element(id);
  if (!element) return;
  if (enabled) {
    // The view leaves the hover state of a disabled element alone: it is set anew from
    // where the pointer is.
    POINT pointer{};
    ::GetCursorPos(&pointer);
    ::ScreenToClient(View().m_hWnd, &pointer);
    const DWORD hover = ::PtInRect(&element->GetRect(), pointer) ? ELEM_HOVER : 0;
    // The first mask is set and the second cleared. With the pointer inside, only ELEM_DISABLED is
    // cleared; outside, ELEM_HOVER is cleared too, so no bit is in both masks.
    element->ChangeState(hover, ELEM_DISABLED | (ELEM_HOVER & ~hover));
  } else {
    element->ChangeState(ELEM_DISABLED, ELEM_HOVER | ELEM_PUSHED);
  }
  View().RedrawElement(element);
}

bool CMainDlg::StartQuery(QueryCall call) {
  if (call.object == binding_.QueryObject()) call.details = binding_.QueryDetailsObject();
  return query_worker_.Start(std::move(call), binding_.HoldLibrary(), m_hWnd,
                             kQueryFinishedMessage);
}

void CMainDlg::PrepareQueries() {
  // Once: a binding that failed is not tried again at every keystroke.
  if (binding_tried_) return;
  binding_tried_ = true;
  binding_.Bind();
}

void CMainDlg::SetElementSkin(UINT id, LPCSTR skin) {
  CBkWindow* element = Element(id);
  if (!element) return;
  View().RedrawElement(element);
  element->ApplyAttribute("skin", skin, FALSE);
  View().RedrawElement(element);
}

bool CMainDlg::DispatchCommand(UINT id) {
  switch (id) {
    case kElementCloseButton:
      OnCloseButton();
      return true;
    case kElementMaximizeButton:
      ToggleMaximize();
      return true;
    case kElementMinimizeButton:
      SendMessage(WM_SYSCOMMAND, kMinimizeFromButton, 0);
      return true;
    default:
      return controller_.OnCommand(id);
  }
}

void CMainDlg::OnCloseButton() {
  // A query thread still inside the library holds a reference of its own on it, so this
  // unload never takes the library from under it.
  binding_.UnloadAndDelete();
  EndDialog(kResultClosed);
}

void CMainDlg::ToggleMaximize() {
  const bool maximized = (GetStyle() & WS_MAXIMIZE) != 0;
  // Goes through WM_SYSCOMMAND rather than resizing directly, so that OnSysCommand also changes
  // the button's skin.
  SendMessage(WM_SYSCOMMAND, maximized ? kRestoreFromButton : kMaximizeFromButton, 0);
}

LRESULT CMainDlg::OnNotify(UINT, WPARAM, LPARAM lparam, BOOL& handled) {
  const auto* click = reinterpret_cast<const BkClickNotify*>(lparam);
  // The order of the tests matters: only the sender and the code show that the header belongs to a
  // BkClickNotify, so click->id is read last. A click that no operation takes is left to default
  // processing.
  if (click->hdr.idFrom != BKVIEW_CTRL_ID || click->hdr.code != NOTIFY_CLICK ||
      !DispatchCommand(click->id)) {
    handled = FALSE;
    return 0;
  }
  return 1;
}

LRESULT CMainDlg::OnSizeMessage(UINT, WPARAM wparam, LPARAM lparam, BOOL& handled) {
  OnSize(static_cast<UINT>(wparam), GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
  // Default processing still gets the message after OnSize has used it.
  handled = FALSE;
  return 0;
}

LRESULT CMainDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconId));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  // The query library is bound when a query is coming (PrepareQueries).
  ShowRichMessage(messages_.about);
  client_identity_ = GetClientIdentity();
  return TRUE;
}

LRESULT CMainDlg::OnSysCommand(UINT, WPARAM wparam, LPARAM, BOOL& handled) {
  // Minimizing, maximizing and restoring are left to default processing; only the close command is
  // kept from it.
  handled = FALSE;
  // The low four bits are not part of the command: a button's SC_MAXIMIZE | 2 is 0xF032 and must
  // match 0xF030.
  switch (wparam & 0xFFF0) {
    case SC_MAXIMIZE:
      SetElementSkin(kElementMaximizeButton, "restorebtn");
      break;
    case SC_CLOSE:
      // The system close leaves the library loaded and its file in place.
      handled = TRUE;
      EndDialog(kResultClosed);
      break;
    case SC_RESTORE: {
      // The style is still the one from before the restore. WS_MAXIMIZE therefore means that the
      // window is about to leave the maximized state, and the button gets "maxbtn". A minimized
      // window returns to the state it had, so its skin stays.
      const DWORD style = GetStyle();
      if ((style & WS_MINIMIZE) == 0)
        SetElementSkin(kElementMaximizeButton,
                       (style & WS_MAXIMIZE) != 0 ? "maxbtn" : "restorebtn");
      break;
    }
    default:
      break;
  }
  return 0;
}

LRESULT CMainDlg::OnPasswordChange(WORD, WORD, HWND, BOOL&) {
  controller_.OnPasswordChanged();
  return 0;
}

// The first activation puts the focus in the password box, so that the first characters
// typed are not lost; later ones give it back to where it was, as default processing does.
LRESULT CMainDlg::OnActivate(UINT, WPARAM wparam, LPARAM, BOOL& handled) {
  // Losing activation does not use up the first time. The high word of wparam tells whether the
  // window is minimized, so only the low word is compared.
  if (LOWORD(wparam) == WA_INACTIVE || activated_before_) {
    handled = FALSE;
    return 0;
  }
  activated_before_ = true;
  FocusEditBox(kElementPasswordBox);
  return 0;
}

LRESULT CMainDlg::OnEditSetFocus(UINT, WPARAM, LPARAM lparam, BOOL&) {
  // lparam is compared as an element id; focus in another edit box leaves the selection alone.
  if (lparam == static_cast<LPARAM>(kElementPasswordBox)) controller_.OnPasswordFocused();
  return 0;
}

LRESULT CMainDlg::OnEditCapsLock(UINT, WPARAM wparam, LPARAM lparam, BOOL&) {
  if (lparam == static_cast<LPARAM>(kElementPasswordBox))
    View().SetRichText(static_cast<int>(kElementMessageArea),
                       caps_lock_notice_.OnCapsLock(wparam != 0).c_str());
  return 0;
}

LRESULT CMainDlg::OnQueryFinished(UINT, WPARAM wparam, LPARAM lparam, BOOL&) {
  const std::optional<QueryResult> result = query_worker_.ResultOf(wparam, lparam);
  if (!result) return 0;
  // The full reason once, where a user who asks can read it; the message area says it
  // briefly.
  if (result->verdict == kVerdictNoAnswer && !result->reason.empty())
    std::fprintf(stderr, "checkpass: no usable answer: %s\n", ReasonText(result->reason).c_str());
  controller_.OnQueryFinished(*result);
  return 0;
}
