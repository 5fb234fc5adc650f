#include <string_view>

#include <cstring>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_real_wnd.h>
#include <skinui/bk_values.h>

namespace {

constexpr WCHAR kEnter = 13;
constexpr WCHAR kMaskCharacter = u'*';

struct EditAttribute {
  std::string_view name;
  int BkEditBoxSettings::*field;
};

constexpr EditAttribute kEditAttributes[] = {
    {"multiline", &BkEditBoxSettings::multiline},
    {"vscroll", &BkEditBoxSettings::autoVScroll},
    {"border", &BkEditBoxSettings::border},
    {"max", &BkEditBoxSettings::maxLength},
    {"return", &BkEditBoxSettings::wantReturn},
    {"number", &BkEditBoxSettings::number},
    {"changeascmd", &BkEditBoxSettings::changeAsCommand},
    {"readonly", &BkEditBoxSettings::readOnly},
    {"hscroll", &BkEditBoxSettings::autoHScroll},
    {"verticalscrol", &BkEditBoxSettings::verticalScrollBar},
    {"horiscroll", &BkEditBoxSettings::horizontalScrollBar},
    {"password", &BkEditBoxSettings::password},
    {"line2scroll", &BkEditBoxSettings::linesToScroll},
    {"prompt", &BkEditBoxSettings::prompt},
};

// A nonzero setting adds its style bit.
struct StyleBit {
  int BkEditBoxSettings::*field;
  DWORD bit;
};

constexpr StyleBit kStyleBits[] = {
    {&BkEditBoxSettings::multiline, ES_MULTILINE},
    {&BkEditBoxSettings::autoVScroll, ES_AUTOVSCROLL},
    {&BkEditBoxSettings::border, WS_BORDER},
    {&BkEditBoxSettings::wantReturn, ES_WANTRETURN},
    {&BkEditBoxSettings::number, ES_NUMBER},
    {&BkEditBoxSettings::readOnly, ES_READONLY},
    {&BkEditBoxSettings::autoHScroll, ES_AUTOHSCROLL},
    {&BkEditBoxSettings::verticalScrollBar, WS_VSCROLL},
    {&BkEditBoxSettings::horizontalScrollBar, WS_HSCROLL},
};

}  // namespace

CBkWtlEditWapper::~CBkWtlEditWapper() {
  if (!HasControl()) return;
  HWND control = inner_.m_hWnd;
  // The subclass holds a raw pointer to this object, so it goes before DestroyWindow, whose
  // messages would otherwise enter EditSubclassProc during destruction.
  RemoveWindowSubclass(control, EditSubclassProc, reinterpret_cast<UINT_PTR>(this));
  DestroyWindow(control);
}

HRESULT CBkWtlEditWapper::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  // The base class has first claim on a name; the table is searched for the names it rejects.
  HRESULT result = CBkRealWnd::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  if (name == nullptr) return E_FAIL;
  const std::string_view key(name);
  for (const EditAttribute& attribute : kEditAttributes) {
    if (attribute.name == key) {
      settings_.*attribute.field = BkDecimal(value);
      return S_OK;
    }
  }
  return E_FAIL;
}

BOOL CBkWtlEditWapper::HasControl() const {
  return inner_.m_hWnd != nullptr && IsWindow(inner_.m_hWnd);
}

void CBkWtlEditWapper::ForgetText() {
  std::u16string& text = MutableInnerText();
  if (text.capacity() > 0) ::explicit_bzero(text.data(), text.capacity() * sizeof(char16_t));
  text.clear();
}

LPCWSTR CBkWtlEditWapper::GetText() {
  if (!HasControl()) return u"";
  ForgetText();
  std::u16string& text = MutableInnerText();
  const int length = GetWindowTextLengthW(inner_.m_hWnd);
  text.assign(static_cast<std::size_t>(length > 0 ? length : 0) + 1, u'\0');
  const int copied = GetWindowTextW(inner_.m_hWnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  // The prompt is not typed text.
  if (inner_.IsShowingPrompt()) text.clear();
  return text.c_str();
}

HRESULT CBkWtlEditWapper::SetText(LPCWSTR text) {
  ForgetText();
  if (!HasControl()) return CBkRealWnd::SetText(text);
  SetWindowTextW(inner_.m_hWnd, text != nullptr ? text : u"");
  const HRESULT result = CBkRealWnd::SetText(text);
  ForgetText();
  return result;
}

DWORD CBkWtlEditWapper::ChangeState(DWORD add, DWORD remove) {
  const DWORD previous = CBkRealWnd::ChangeState(add, remove);
  if (HasControl()) {
    // If ELEM_DISABLED is in both masks, disabling wins for the control.
    if (add & ELEM_DISABLED)
      EnableWindow(inner_.m_hWnd, FALSE);
    else if (remove & ELEM_DISABLED)
      EnableWindow(inner_.m_hWnd, TRUE);
  }
  return previous;
}

void CBkWtlEditWapper::SetHostWindow(HWND host) {
  CBkRealWnd::SetHostWindow(host);
  if (host == nullptr || HasControl()) return;
  CreateControl(host);
}

DWORD CBkWtlEditWapper::ControlStyle() const {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  for (const StyleBit& entry : kStyleBits) {
    if (settings_.*entry.field != 0) style |= entry.bit;
  }
  if (settings_.password == 1) style |= ES_PASSWORD;
  return style;
}

void CBkWtlEditWapper::CreateControl(HWND host) {
  // Any value but 1 counts as off: 2 becomes 0, and EditSubclassProc then answers the colour
  // message with 0.
  settings_.prompt = settings_.prompt == 1 ? 1 : 0;
  HWND control = inner_.Create(host, nullptr, nullptr, ControlStyle(), WS_EX_NOPARENTNOTIFY,
                               static_cast<UINT_PTR>(GetCtrlId()));
  if (control == nullptr) return;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(BkFontPool::GetFont(0)),
               MAKELPARAM(TRUE, 0));
  // To an edit control a limit of 0 means its largest limit, not that no text may be typed.
  SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(settings_.maxLength), 0);
  // Undoes the WS_VISIBLE from ControlStyle. The control is shown later, when ShowHostedWindow or
  // a position change hands it to ShowControlWhenVisible.
  ShowWindow(control, SW_HIDE);

  inner_.notifyParam = GetCtrlId();
  if (settings_.verticalScrollBar != 0) ShowScrollBar(control, SB_VERT, FALSE);
  // Stored without being sent: ShowPrompt below removes the control's mask, and the inner edit
  // puts this character back when the prompt goes.
  if (settings_.password != 0) inner_.passwordChar = kMaskCharacter;

  inner_.promptText = prompt_text_;
  inner_.ShowPrompt();

  // Installed last, so the setup messages above do not pass through EditSubclassProc. The object's
  // address is the subclass id, and the destructor needs the same value to remove it.
  SetWindowSubclass(control, EditSubclassProc, reinterpret_cast<UINT_PTR>(this),
                    reinterpret_cast<DWORD_PTR>(this));
}

void CBkWtlEditWapper::SetPromptText(LPCWSTR text) {
  prompt_text_ = text != nullptr ? std::u16string(text) : std::u16string();
  if (!HasControl()) return;
  inner_.promptText = prompt_text_;
  // Text the user has typed is left alone; the new prompt then appears the next time the box loses
  // focus while empty.
  if (inner_.promptShown) inner_.ShowPrompt();
}

HWND* CBkWtlEditWapper::GetControlHwnd() {
  return &inner_.m_hWnd;
}

BOOL CBkWtlEditWapper::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
      CheckCharacter(static_cast<WCHAR>(LOWORD(wparam)));
      SetHandled(TRUE);
      result = 0;
      return TRUE;
    case WM_WINDOWPOSCHANGED:
      // The base class handles the new position first, so the visibility step below works from the
      // updated element.
      CBkRealWnd::ProcessMessage(message, wparam, lparam, result);
      ShowControlWhenVisible(inner_.m_hWnd);
      return TRUE;
    default:
      return CBkRealWnd::ProcessMessage(message, wparam, lparam, result);
  }
}

void CBkWtlEditWapper::ShowHostedWindow(BOOL show) {
  CBkRealWnd::ShowHostedWindow(show);
  ShowControlWhenVisible(inner_.m_hWnd);
}

LRESULT CALLBACK CBkWtlEditWapper::EditSubclassProc(HWND hwnd, UINT message, WPARAM wparam,
                                                    LPARAM lparam, UINT_PTR, DWORD_PTR ref_data) {
  // The edit processes the message first, so the line count taken in CheckCharacter already
  // includes the typed character.
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  auto* self = reinterpret_cast<CBkWtlEditWapper*>(ref_data);
  switch (message) {
    case WM_CHAR:
      self->CheckCharacter(static_cast<WCHAR>(LOWORD(wparam)));
      return result;
    case OCM_CTLCOLOREDIT:
      // Without the prompt colouring the system's default colours apply.
      return self->settings_.prompt != 1 ? 0 : result;
    default:
      return result;
  }
}

void CBkWtlEditWapper::CheckCharacter(WCHAR code) {
  if (settings_.verticalScrollBar != 0 && HasControl()) {
    const LRESULT lines = SendMessageW(inner_.m_hWnd, EM_GETLINECOUNT, 0, 0);
    // With linesToScroll at 3, the bar stays hidden for three lines and appears at the fourth.
    ShowScrollBar(inner_.m_hWnd, SB_VERT, lines > settings_.linesToScroll);
  }
  // Enter gets past this test in every configuration, other characters only with changeAsCommand
  // set. An element whose id is 0 sends nothing either way.
  if (code != kEnter && settings_.changeAsCommand == 0) return;
  if (GetId() == 0) return;
  // SendMessageW returns after the receiver has handled the notification, so the flag is up
  // exactly while the receiver can ask whether Enter caused it.
  enterPressed = code == kEnter;
  SendCommandNotification();
  enterPressed = false;
}

void CBkWtlEditWapper::SendCommandNotification() {
  HWND host = GetHostWindow();
  const int host_id = host != nullptr ? GetDlgCtrlID(host) : 0;
  BkClickNotify notify{};
  // The sender is given as the host window, since the element itself is not a window; notify.id
  // and notify.tag tell which element it was.
  notify.hdr.hwndFrom = host;
  notify.hdr.idFrom = static_cast<UINT_PTR>(host_id);
  notify.hdr.code = NOTIFY_CLICK;
  notify.id = static_cast<UINT>(GetId());
  notify.tag = GetTagName();
  HWND owner = host != nullptr ? ::GetParent(host) : nullptr;
  if (owner != nullptr)
    SendMessageW(owner, WM_NOTIFY, static_cast<WPARAM>(host_id), reinterpret_cast<LPARAM>(&notify));
}
