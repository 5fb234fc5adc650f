// Configuration of an element from its XML element.
#include <cstring>
#include <string_view>

#include <skinui/bk_container.h>
#include <skinui/bk_font_pool.h>
#include <skinui/bk_string.h>
#include <skinui/bk_values.h>
#include <skinui/bk_window.h>
#include <skinui/bk_xml.h>

namespace {

// The size-mode bits of one axis.
struct AxisModes {
  DWORD mask, fixed, automatic, full;
};
constexpr AxisModes kWidthModes{SIZEMODE_WIDTH_MASK, SIZEMODE_WIDTH_FIXED, SIZEMODE_WIDTH_AUTO,
                                SIZEMODE_WIDTH_FULL};
constexpr AxisModes kHeightModes{SIZEMODE_HEIGHT_MASK, SIZEMODE_HEIGHT_FIXED, SIZEMODE_HEIGHT_AUTO,
                                 SIZEMODE_HEIGHT_FULL};

// One of the "width" and "height" attributes: a positive number fixes the extent, "full"
// fills the parent, anything else (or none) sizes to the content.
void ApplyAxisSize(const char* text, const AxisModes& modes, DWORD& size_mode, int& fixed,
                   LONG& extent) {
  const int value = BkDecimal(text);
  // The axis's earlier mode is cleared so that it cannot combine with the one chosen below.
  size_mode &= ~modes.mask;
  if (value > 0) {
    fixed = value;
    extent = value;
    size_mode |= modes.fixed;
  } else {
    extent = 0;
    size_mode |= (text != nullptr && std::strcmp(text, "full") == 0) ? modes.full : modes.automatic;
  }
}

}  // namespace

// The text is read before anything is measured, since an automatic size depends on it. FALSE comes
// back only for a null element.
BOOL CBkWindow::LoadFromXml(const TiXmlElement* element) {
  if (element == nullptr) return FALSE;
  text_ = BkUtf8ToUtf16(BkFirstTextOf(element));
  SubstituteStrings();
  // Must be cleared before the attributes are read: ParsePos sets bits in size_mode_ that would
  // otherwise be lost.
  size_mode_ = 0;
  CBkObject::LoadFromXml(element);

  const char* show = element->Attribute("show");
  // A missing or empty "show" leaves the visibility as it is.
  if (show != nullptr && *show != '\0') {
    if (BkDecimal(show) == 0)
      ChangeState(ELEM_HIDDEN, 0);
    else
      ChangeState(0, ELEM_HIDDEN);
  }
  // With two or four position items ParsePos has already set the size modes, so "width", "height"
  // and "float" are not read.
  if (pos_.count == 2 || pos_.count == 4) return TRUE;
  ApplySizeAttributes(element);
  return TRUE;
}

void CBkWindow::ApplySizeAttributes(const TiXmlElement* element) {
  // The extents go into right and bottom, which makes them sizes as long as left and top are 0;
  // PlaceElement later moves the rectangle to its place.
  ApplyAxisSize(element->Attribute("width"), kWidthModes, size_mode_, fixed_width_, rect_.right);
  ApplyAxisSize(element->Attribute("height"), kHeightModes, size_mode_, fixed_height_,
                rect_.bottom);

  const bool auto_width = size_mode_ & SIZEMODE_WIDTH_AUTO;
  const bool auto_height = size_mode_ & SIZEMODE_HEIGHT_AUTO;
  if (auto_width || auto_height) {
    SIZE size{0, 0};
    // Measured only now because the font and margins come from attributes read earlier.
    SendElementMessage(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&size));
    if (auto_width) rect_.right = size.cx;
    if (auto_height) rect_.bottom = size.cy;
  }

  size_mode_ |= BkDecimal(element->Attribute("float")) != 0 ? SIZEMODE_FLOAT : SIZEMODE_NOT_FLOAT;
}

// Replaces %strN% markers with string N of the string table.
void CBkWindow::SubstituteStrings() {
  BkString::Substitute(text_);
}

HRESULT CBkWindow::ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) {
  const std::string_view key(name == nullptr ? "" : name);
  if (value == nullptr) value = "";
  if (key == "class") {
    style_ = BkStylePool::Get(value);
  } else if (key == "id") {
    id_ = BkDecimal(value);
  } else if (key == "crbg") {
    style_.crBg = ParseColor(value);
  } else if (key == "crtext") {
    style_.crText = ParseColor(value);
  } else if (key == "font") {
    style_.font = BkFontPool::GetFont(ParseFontKey(value));
  } else if (key == "href") {
    href_ = BkUtf8ToUtf16(value);
  } else if (key == "tip") {
    tip_ = BkUtf8ToUtf16(value);
  } else if (key == "valign") {
    if (std::strcmp(value, "top") == 0)
      valign_ = BKALIGN_TOP;
    else if (std::strcmp(value, "middle") == 0)
      valign_ = BKALIGN_MIDDLE;
    else if (std::strcmp(value, "bottom") == 0)
      valign_ = BKALIGN_BOTTOM;
    else
      return E_FAIL;
  } else if (key == "align") {
    if (std::strcmp(value, "left") == 0)
      halign_ = BKALIGN_LEFT;
    else if (std::strcmp(value, "center") == 0)
      halign_ = BKALIGN_CENTER;
    else if (std::strcmp(value, "right") == 0)
      halign_ = BKALIGN_RIGHT;
    else
      return E_FAIL;
  } else if (key == "pos") {
    ParsePos(value, loading);
  } else if (key == "transparent") {
    transparent_ = BkDecimal(value);
  } else if (key == "limitlength") {
    limit_length_ = BkDecimal(value);
  } else if (ApplyKeyboardAttribute(key, value)) {
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// Reads up to four comma-separated items, each with an optional "|" for the centre and then an
// optional "-" for the far edge, in that order. "|-50,10,|50,-10" means 50 before the centre, 10
// from the near edge, 50 past the centre and 10 from the far edge. An empty value keeps the
// earlier position.
void CBkWindow::ParsePos(LPCSTR value, BOOL loading) {
  if (*value == '\0') return;
  pos_.count = 0;
  const char* cursor = value;
  while (pos_.count < 4) {
    BkPosItem item;
    if (*cursor == '|') {
      item.centred = true;
      ++cursor;
    }
    // The sign is taken off and kept as a flag, because a parsed number could not tell "-0" from
    // "0".
    if (*cursor == '-') {
      item.fromFarEdge = true;
      ++cursor;
    }
    item.value = StrToIntA(cursor);
    pos_.items[pos_.count++] = item;
    const char* comma = std::strchr(cursor, ',');
    if (comma == nullptr) break;
    cursor = comma + 1;
  }
  // Two items give a place and four give a place and a size. One or three count as no position at
  // all.
  if (pos_.count == 2 || pos_.count == 4) {
    size_mode_ &= ~(SIZEMODE_WIDTH_FIXED | SIZEMODE_WIDTH_FULL | SIZEMODE_HEIGHT_FIXED |
                    SIZEMODE_HEIGHT_FULL);
    size_mode_ |= SIZEMODE_WIDTH_AUTO | SIZEMODE_HEIGHT_AUTO;
  } else {
    pos_.count = 0;
  }
  // At run time a container parent places the element at once; during loading nothing is placed
  // here.
  if (!loading) {
    CBkWindow* parent = GetParent();
    if (parent != nullptr && parent->HoldsChildren()) {
      if (auto* container = dynamic_cast<CBkContainerWnd*>(parent)) container->PlaceChild(this);
    }
  }
}
