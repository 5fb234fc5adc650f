// A small program on the platform layer: a frameless, rounded window with a title strip
// that moves it, a minimise and a close box, an edit box, a password box and a tooltip on
// the edit box. Runs on whichever backend CHECKPASS_BACKEND names (x11 by default).
#include <cstdio>
#include <string>

#include <win32/windows.h>
#include <win32/commctrl.h>

namespace {

// Runs one top-level window from creation to shutdown. The main function registers the class and
// creates the window; WM_CREATE allocates the shared state, stores its pointer in GWLP_USERDATA
// and builds the controls, so main can read that state once CreateWindowExW has returned. Later
// messages fetch the same pointer to paint, hit-test and update the status text. Layout numbers
// are shared by drawing, child placement and invalidation, so a change to one rectangle has to be
// matched in the others. Shutdown goes through WM_DESTROY, which ends the message loop, and then
// WM_NCDESTROY, which frees the state.
constexpr int kWidth = 460;
constexpr int kHeight = 220;
constexpr int kTitleHeight = 32;
constexpr int kBoxSize = 24;
// Control ids are passed in the menu argument of CreateWindowExW and come back in the low word of
// WM_COMMAND's wparam, so they must fit in 16 bits.
constexpr UINT_PTR kEditId = 101;
constexpr UINT_PTR kPasswordId = 102;
constexpr LPCWSTR kClassName = u"CheckpassPlatformDemo";
constexpr LPCWSTR kTitle = u"checkpass platform demo · 演示";

// Owned by the window: allocated in WM_CREATE and deleted in WM_NCDESTROY. The control handles
// stay null when creation fails, which is why their users test them first.
struct DemoWindow {
  HWND edit = nullptr;
  HWND password = nullptr;
  HWND tooltip = nullptr;
  HFONT font = nullptr;
  std::u16string status = u"Type, paste (Ctrl+V) or right-click the box.";
};

// With the current sizes this spans x 432 to 456 and y 4 to 28, centred in the 32-pixel strip.
RECT CloseBox() {
  return RECT{kWidth - 4 - kBoxSize, 4, kWidth - 4, 4 + kBoxSize};
}
// Spans x 404 to 428, leaving a 4-pixel gap before the close box at 432.
RECT MinimizeBox() {
  return RECT{kWidth - 8 - 2 * kBoxSize, 4, kWidth - 8 - kBoxSize, 4 + kBoxSize};
}

// The whole client area is filled first because the class has no background brush. BeginPaint also
// validates the update region; without it WM_PAINT would keep coming.
void Paint(HWND hwnd, DemoWindow& demo) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH body = CreateSolidBrush(RGB(0xF4, 0xF6, 0xFA));
  FillRect(dc, &client, body);
  DeleteObject(body);
  RECT title{0, 0, client.right, kTitleHeight};
  HBRUSH strip = CreateSolidBrush(RGB(0x2B, 0x57, 0x9A));
  FillRect(dc, &title, strip);
  DeleteObject(strip);
  HGDIOBJ old_font = SelectObject(dc, demo.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
  // Ends 80 pixels short of the right edge, at 380, so the caption stays clear of the minimise box
  // at 404.
  RECT caption{12, 0, client.right - 80, kTitleHeight};
  DrawTextW(dc, kTitle, -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  RECT close = CloseBox(), minimize = MinimizeBox();
  DrawTextW(dc, u"×", -1, &close, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  DrawTextW(dc, u"–", -1, &minimize, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  SetTextColor(dc, RGB(0x30, 0x30, 0x30));
  // Each label has the top and height of its edit box in Create: 48 to 74 here, 92 to 118 for the
  // password.
  RECT label{20, 48, 120, 74};
  DrawTextW(dc, u"Name 名字", -1, &label, DT_SINGLELINE | DT_VCENTER);
  label = RECT{20, 92, 120, 118};
  DrawTextW(dc, u"Password", -1, &label, DT_SINGLELINE | DT_VCENTER);
  RECT status{20, 140, client.right - 20, client.bottom - 10};
  DrawTextW(dc, demo.status.c_str(), -1, &status, DT_WORDBREAK);
  // The font must not stay selected in the DC, since WM_NCDESTROY deletes it later.
  SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
}

// TTF_IDISHWND makes uId a window handle, so the tool is the whole edit box. TTF_SUBCLASS is not
// set, hence the relay in main's message loop.
void AddTooltip(HWND hwnd, DemoWindow& demo) {
  demo.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                 0, 0, 0, 0, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!demo.tooltip) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = hwnd;
  tool.uId = reinterpret_cast<UINT_PTR>(demo.edit);
  tool.lpszText = const_cast<LPWSTR>(u"Any text: Latin, 中文, digits");
  SendMessageW(demo.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(demo.tooltip, TTM_ACTIVATE, TRUE, 0);
}

void Create(HWND hwnd, DemoWindow& demo) {
  demo.font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                          u"DejaVu Sans");
  demo.edit = CreateWindowExW(
      0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 130, 48,
      300, 26, hwnd, reinterpret_cast<HMENU>(kEditId), GetModuleHandleW(nullptr), nullptr);
  demo.password = CreateWindowExW(
      0, u"EDIT", u"",
      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 130, 92, 300,
      26, hwnd, reinterpret_cast<HMENU>(kPasswordId), GetModuleHandleW(nullptr), nullptr);
  // WM_SETFONT does not hand over ownership, so the font has to outlive both boxes.
  for (HWND edit : {demo.edit, demo.password})
    if (edit) SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(demo.font), FALSE);
  if (demo.edit) AddTooltip(hwnd, demo);
  // The extra pixel makes up for the right and bottom edges that the region leaves out.
  // SetWindowRgn takes ownership of the region, so it is not deleted here.
  HRGN round = CreateRoundRectRgn(0, 0, kWidth + 1, kHeight + 1, 16, 16);
  SetWindowRgn(hwnd, round, FALSE);
}

LRESULT CALLBACK DemoProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* demo = reinterpret_cast<DemoWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE:
      demo = new DemoWindow;
      // Stored before the children are made, because creating them can send messages back to this
      // procedure.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(demo));
      Create(hwnd, *demo);
      return 0;
    case WM_PAINT:
      if (demo) Paint(hwnd, *demo);
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      const RECT close = CloseBox(), minimize = MinimizeBox();
      // Both boxes lie inside the title strip, so they are tested before the strip; otherwise a
      // click on them would start a move.
      if (PtInRect(&close, at)) {
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (PtInRect(&minimize, at)) {
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      } else if (at.y < kTitleHeight) {
        // A press on the title strip moves the window, as a caption would.
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
      }
      return 0;
    }
    case WM_COMMAND:
      if (demo && LOWORD(wparam) == kEditId && HIWORD(wparam) == EN_CHANGE) {
        // Holds 255 characters and the terminator; longer text is cut in the status line.
        WCHAR text[256] = {};
        GetWindowTextW(demo->edit, text, 256);
        demo->status = u"The box holds: " + std::u16string(text);
        // The same area Paint uses for the status text, so the rest of the window is not redrawn.
        RECT status{20, 140, kWidth - 20, kHeight - 10};
        InvalidateRect(hwnd, &status, TRUE);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      if (demo) {
        DeleteObject(demo->font);
        delete demo;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

int main() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DemoProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(
      WS_EX_APPWINDOW, kClassName, kTitle, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
      200, 160, kWidth, kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) {
    // Without a display the backend already said why.
    std::fprintf(stderr, "demo: no window could be created\n");
    return 1;
  }
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  auto* demo = reinterpret_cast<DemoWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (demo && demo->edit) SetFocus(demo->edit);
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The tooltip learns about the pointer from the messages of its tool.
    if (demo && demo->tooltip && msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
      SendMessageW(demo->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
