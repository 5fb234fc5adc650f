// Style classes (resource 101): records that elements copy by value.
#pragma once

#include <string>

#include <skinui/bk_object.h>

class BkStyle : public CBkObject {
 public:
  BK_DECLARE_TAG("style")

  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;

  COLORREF crBg = CLR_INVALID;
  COLORREF crBgHover = CLR_INVALID;
  COLORREF crText = CLR_INVALID;
  COLORREF crHoverText = CLR_INVALID;
  COLORREF crDisabledText = 0xCCCCCC;
  COLORREF crCheckedText = CLR_INVALID;
  UINT textMode = DT_SINGLELINE | DT_BOTTOM;
  HFONT font = nullptr;
  HFONT hoverFont = nullptr;
  HFONT checkedFont = nullptr;
  int xMargin = 0;
  int yMargin = 0;
  int spacing = 0;
  int lineSpacing = 20;
  WORD cursor = 32512;  // IDC_ARROW
  std::string skinName;
  std::string className;
};

class BkStylePool {
 public:
  // Rebuilds the table from resource 101; FALSE when it cannot be read or parsed.
  static BOOL Load();
  static BOOL LoadXmlText(const char* xml);
  // The class of that name, or the default style (the entry under the empty name).
  static const BkStyle& Get(const std::string& name);
};
