/*
 * Hosts a native list view inside a skin element. SetHostWindow creates the list hidden, and both
 * a position change and ShowHostedWindow let the base class act first and then pass the list to
 * ShowControlWhenVisible. The element owns the list window and destroys it along with itself.
 */
#include <string_view>

#include <win32/commctrl.h>

#include <skinui/bk_font_pool.h>
#include <skinui/bk_real_wnd.h>
#include <skinui/bk_values.h>

CBkWtlListCtrlWapper::~CBkWtlListCtrlWapper() {
  if (list_ != nullptr && IsWindow(list_)) DestroyWindow(list_);
}

HRESULT CBkWtlListCtrlWapper::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  HRESULT result = CBkRealWnd::ApplyAttribute(name, value, loading);
  if (SUCCEEDED(result)) return result;
  // A null name becomes an empty key, which matches no branch and ends in E_FAIL.
  const std::string_view key(name == nullptr ? "" : name);
  if (key == "multiline") {
    multiline_ = BkDecimal(value);
  } else if (key == "vscroll") {
    vscroll_ = BkDecimal(value);
  } else if (key == "return") {
    return_ = BkDecimal(value);
  } else {
    return E_FAIL;
  }
  return S_OK;
}

void CBkWtlListCtrlWapper::SetHostWindow(HWND host) {
  CBkRealWnd::SetHostWindow(host);
  // A repeated call creates nothing while the list is alive. A handle whose window is gone counts
  // as no list, so a new one is made.
  if (host == nullptr || (list_ != nullptr && IsWindow(list_))) return;
  // With LVS_OWNERDRAWFIXED the list does not paint its rows; its parent receives WM_DRAWITEM and
  // has to draw them.
  constexpr DWORD kStyle =
      WS_CHILD | LVS_NOSORTHEADER | LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED | LVS_REPORT;
  list_ = CreateWindowExW(0, WC_LISTVIEWW, nullptr, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, host,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(GetCtrlId())),
                          GetModuleHandleW(nullptr), nullptr);
  if (list_ == nullptr) return;
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(BkFontPool::GetFont(0)),
               MAKELPARAM(TRUE, 0));
  ShowWindow(list_, SW_HIDE);
}

BOOL CBkWtlListCtrlWapper::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                          LRESULT& result) {
  if (message != WM_WINDOWPOSCHANGED)
    return CBkRealWnd::ProcessMessage(message, wparam, lparam, result);
  CBkRealWnd::ProcessMessage(message, wparam, lparam, result);
  ShowControlWhenVisible(list_);
  return TRUE;
}

void CBkWtlListCtrlWapper::ShowHostedWindow(BOOL show) {
  CBkRealWnd::ShowHostedWindow(show);
  ShowControlWhenVisible(list_);
}

HWND* CBkWtlListCtrlWapper::GetControlHwnd() {
  return &list_;
}
