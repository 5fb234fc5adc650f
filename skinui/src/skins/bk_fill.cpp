/*
 * Paints plain and two-colour rectangles for the skins through GDI, putting the DC's background
 * colour back after a solid fill and loading the gradient routine from its library on each call.
 */
#include <skinui/bk_skins.h>

void BkFillSolid(HDC dc, const RECT& rect, COLORREF colour) {
  COLORREF previous = SetBkColor(dc, colour);
  // With no text and ETO_OPAQUE the call just floods the rectangle with the background colour.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(dc, previous);
}

void BkGradientFill(HDC dc, const RECT& rect, COLORREF from, COLORREF to, BOOL vertical) {
  using GradientFillProc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
  HMODULE module = LoadLibraryW(u"msimg32.dll");
  if (module == nullptr) return;
  auto fill = reinterpret_cast<GradientFillProc>(GetProcAddress(module, "GradientFill"));
  if (fill != nullptr) {
    // COLOR16 keeps the byte in its high half: 0x80 becomes 0x8000.
    auto channel = [](BYTE value) { return static_cast<COLOR16>(value << 8); };
    TRIVERTEX corners[2] = {
        {rect.left, rect.top, channel(GetRValue(from)), channel(GetGValue(from)),
         channel(GetBValue(from)), 0},
        {rect.right, rect.bottom, channel(GetRValue(to)), channel(GetGValue(to)),
         channel(GetBValue(to)), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    fill(dc, corners, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
  }
  FreeLibrary(module);
}
