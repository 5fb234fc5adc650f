// Skins read from XML text for the tests that draw them, and the backdrop they are drawn
// over (a colour no skin picture uses).
#pragma once

#include <cstdint>
#include <string>

#include <win32/windows.h>

#include <skinui/bk_skins.h>

inline constexpr COLORREF kBackdrop = RGB(1, 2, 3);
inline constexpr std::uint32_t kBackdropRgb = 0x010203;

// Loads "<skins>xml</skins>" into the pool and returns the skin named "s" (null when the
// text does not load).
inline CBkSkinBase* LoadSkin(const std::string& xml) {
  if (!BkSkinPool::LoadXmlText(("<skins>" + xml + "</skins>").c_str())) return nullptr;
  return BkSkinPool::Get("s");
}
