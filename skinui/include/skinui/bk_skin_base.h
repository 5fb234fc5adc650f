// Skins: named painters for an element's background.
#pragma once

#include <skinui/bk_object.h>
#include <skinui/bk_state.h>

class CBkSkinBase : public CBkObject {
 public:
  // Paints for the rectangle; `state` is either element state bits or a picture index.
  virtual void Draw(HDC dc, RECT rect, DWORD state) = 0;
  // The natural size of one picture.
  virtual SIZE GetSkinSize() = 0;
  // TRUE when the skin looks the same in every state.
  virtual BOOL IgnoreState() = 0;
};
