// The element base: a window-less object with a rectangle inside one real window.
#pragma once

#include <string>
#include <string_view>

#include <skinui/bk_keyboard.h>
#include <skinui/bk_object.h>
#include <skinui/bk_state.h>
#include <skinui/bk_style.h>

// Size-mode bits.
#define SIZEMODE_WIDTH_FIXED 0x1
#define SIZEMODE_WIDTH_AUTO 0x2
#define SIZEMODE_WIDTH_FULL 0x4
#define SIZEMODE_HEIGHT_FIXED 0x10
#define SIZEMODE_HEIGHT_AUTO 0x20
#define SIZEMODE_HEIGHT_FULL 0x40
#define SIZEMODE_NOT_FLOAT 0x100
#define SIZEMODE_FLOAT 0x200
#define SIZEMODE_WIDTH_MASK 0x7
#define SIZEMODE_HEIGHT_MASK 0x70

// Alignment values ("valign", "align").
#define BKALIGN_TOP 0
#define BKALIGN_MIDDLE 0x1000
#define BKALIGN_BOTTOM 0x2000
#define BKALIGN_LEFT 0
#define BKALIGN_CENTER 0x4000
#define BKALIGN_RIGHT 0x8000

// One coordinate of a "pos" attribute.
struct BkPosItem {
  bool centred = false;
  bool fromFarEdge = false;
  int value = 0;

  // The coordinate within the span lo .. hi.
  int Resolve(int lo, int hi) const;
};

// The parsed "pos" attribute: left, top, right, bottom; count 0, 2 or 4.
struct BkPosSpec {
  int count = 0;
  BkPosItem items[4];
};

class CBkWindow : public CBkObject {
 public:
  CBkWindow();
  ~CBkWindow() override;
  CBkWindow(const CBkWindow&) = delete;
  CBkWindow& operator=(const CBkWindow&) = delete;

  BOOL LoadFromXml(const TiXmlElement* element) override;
  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  virtual LPCWSTR GetText();
  virtual BOOL HasDynamicTip();
  virtual LPCWSTR GetToolTipText();
  // Replaces the inner text (null: empty) and remeasures an automatic size; no repaint.
  virtual HRESULT SetText(LPCWSTR text);
  virtual void ApplyCursor();
  // state = (state | add) & ~remove; returns the previous state.
  virtual DWORD ChangeState(DWORD add, DWORD remove);
  virtual void SetParentHandle(UINT parent);
  virtual void SetHostWindow(HWND host);
  // This element's handle when the point lies inside (right and bottom excluded), else 0.
  virtual UINT HitTest(POINT point);
  virtual BOOL RepaintsOnStateChange();
  virtual BOOL HoldsChildren();
  // Background then WM_PAINT; FALSE when a region is given and misses the rectangle.
  virtual BOOL PaintInRegion(HDC dc, HRGN region);
  // The element's message map; returns the handled flag.
  virtual BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  // Where the dotted focus frame goes while the element has the keyboard focus.
  virtual RECT GetFocusRect();

  LRESULT SendElementMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  void DrawBackground(HDC dc);
  void DrawElementText(HDC dc);
  void RequestRepaint(RECT rect);
  // This element or an ancestor is disabled.
  BOOL IsDisabled() const;
  // Neither this element nor an ancestor is hidden.
  BOOL IsVisible() const;

  UINT GetHandle() const { return handle_; }
  UINT GetParentHandle() const { return parent_; }
  CBkWindow* GetParent() const;
  HWND GetHostWindow() const { return host_; }
  int GetId() const { return id_; }
  const RECT& GetRect() const { return rect_; }
  DWORD GetState() const { return state_; }
  DWORD GetSizeMode() const { return size_mode_; }
  const BkStyle& GetStyle() const { return style_; }
  const BkPosSpec& GetPosSpec() const { return pos_; }
  const std::u16string& GetInnerText() const { return text_; }
  const std::u16string& GetLinkTarget() const { return href_; }
  int GetFixedWidth() const { return fixed_width_; }
  int GetFixedHeight() const { return fixed_height_; }
  DWORD GetVAlign() const { return valign_; }
  DWORD GetHAlign() const { return halign_; }
  int GetTransparent() const { return transparent_; }
  int GetLimitLength() const { return limit_length_; }
  const BkKeyboardSettings& GetKeyboard() const { return keyboard_; }

 protected:
  // What a DC held before PrepareDc replaced it.
  struct SavedDcState {
    HGDIOBJ font = nullptr;
    bool fontSet = false;
    COLORREF textColour = 0;
    bool textColourSet = false;
    int bkMode = 0;
    bool bkModeSet = false;
    COLORREF bkColour = 0;
    bool bkColourSet = false;
  };
  // Selects the style's state-dependent font and text colour, its background colour and,
  // for a skinned style, the transparent background mode.
  SavedDcState PrepareDc(HDC dc) const;
  void RestoreDc(HDC dc, const SavedDcState& saved) const;

  // The inner text's size with the style, within `available` when given.
  SIZE MeasureElement(const SIZE* available);
  // Moves and sizes the element for the offered space.
  void PlaceElement(const WINDOWPOS& position);
  void SetHandled(BOOL handled) { handled_ = handled; }
  BOOL IsHandled() const { return handled_; }
  BkStyle& MutableStyle() { return style_; }
  RECT& MutableRect() { return rect_; }
  std::u16string& MutableInnerText() { return text_; }

 private:
  void SubstituteStrings();
  void ApplySizeAttributes(const TiXmlElement* element);
  void ParsePos(LPCSTR value, BOOL loading);
  HFONT MeasuringFont() const;
  void DrawShortenedText(HDC dc, const RECT& text_rect);
  // Takes the keyboard attributes (bk_keyboard.h); false for any other name.
  bool ApplyKeyboardAttribute(std::string_view name, LPCSTR value);
  // The text to draw with the mnemonic's underline when the host shows keyboard cues, else
  // empty; `format` loses DT_NOPREFIX then.
  std::u16string TextWithMnemonic(UINT& format) const;

  UINT handle_ = 0;
  UINT parent_ = 0;
  HWND host_ = nullptr;
  int id_ = 0;
  RECT rect_{0, 0, 0, 0};
  DWORD size_mode_ = 0;
  BkStyle style_;
  std::u16string text_;
  int fixed_width_ = 0;
  int fixed_height_ = 0;
  DWORD state_ = 0;
  DWORD valign_ = 0;
  DWORD halign_ = 0;
  std::u16string href_;
  int transparent_ = 0;
  std::u16string tip_;
  int limit_length_ = 0;
  RECT ellipsis_rect_{0, 0, 0, 0};
  std::u16string ellipsis_text_;
  BOOL ellipsis_valid_ = FALSE;
  BkPosSpec pos_;
  BOOL handled_ = FALSE;
  BkKeyboardSettings keyboard_;
};
