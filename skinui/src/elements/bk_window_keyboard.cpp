// The keyboard attributes of an element, its focus frame and its mnemonic's underline.
#include <skinui/bk_values.h>
#include <skinui/bk_window.h>

namespace {

char16_t UpperAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool IsMnemonicCharacter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The frame sits this far inside the element, clear of a skin's border.
constexpr int kFocusInset = 3;

}  // namespace

bool CBkWindow::ApplyKeyboardAttribute(std::string_view name, LPCSTR value) {
  if (name == "tabstop") {
    keyboard_.tabStop = BkDecimal(value);
  } else if (name == "tabgroup") {
    keyboard_.group = BkDecimal(value) != 0;
  } else if (name == "mnemonic") {
    const char16_t letter = UpperAscii(static_cast<char16_t>(static_cast<unsigned char>(*value)));
    keyboard_.mnemonic = IsMnemonicCharacter(letter) ? letter : 0;
  } else if (name == "default") {
    keyboard_.isDefault = BkDecimal(value) != 0;
  } else if (name == "cancel") {
    keyboard_.isCancel = BkDecimal(value) != 0;
  } else {
    return false;
  }
  return true;
}

RECT CBkWindow::GetFocusRect() {
  RECT frame = rect_;
  if (frame.right - frame.left > 2 * kFocusInset && frame.bottom - frame.top > 2 * kFocusInset)
    ::InflateRect(&frame, -kFocusInset, -kFocusInset);
  return frame;
}

std::u16string CBkWindow::TextWithMnemonic(UINT& format) const {
  if (keyboard_.mnemonic == 0 || text_.empty() || host_ == nullptr) return {};
  const LRESULT cues = ::SendMessageW(host_, WM_QUERYUISTATE, 0, 0);
  if (cues & UISF_HIDEACCEL) return {};
  // The text's own ampersands stay characters; one marks the mnemonic.
  std::u16string marked;
  bool placed = false;
  for (char16_t c : text_) {
    if (!placed && UpperAscii(c) == keyboard_.mnemonic) {
      marked += u'&';
      placed = true;
    }
    if (c == u'&') marked += u'&';
    marked += c;
  }
  // A text without the letter (Chinese) carries it after the text, as "(S)".
  if (!placed) marked += std::u16string(u"(&") + keyboard_.mnemonic + u")";
  format &= ~static_cast<UINT>(DT_NOPREFIX | DT_HIDEPREFIX);
  return marked;
}
