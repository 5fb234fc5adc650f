// The view's back buffer: sizing, placing the sections, queued rectangles and painting.
#include <skinui/bk_font_pool.h>
#include <skinui/bk_view.h>
#include <skinui/bk_win_manager.h>

// Keeps a picture of the view in a back buffer and redraws just the parts that have changed.
// InvalidateAll and InvalidateRectangle set dirty_ and note what is stale; PaintInto brings the
// buffer up to date through DrawSections and copies it to the target. OnViewSize replaces the
// buffer and lays the sections out again, which marks all of it stale. RenderInto draws straight
// into a given device context without going through the buffer.
void CBkViewImpl::InvalidateAll() {
  full_repaint_ = TRUE;
  dirty_ = TRUE;
  if (update_region_) ::DeleteObject(update_region_);
  update_region_ = nullptr;
  if (view_) ::InvalidateRect(view_, nullptr, FALSE);
}

void CBkViewImpl::InvalidateRectangle(const RECT& rect) {
  // The view owns update_region_: the first piece is taken over as it is, later ones are merged in
  // and deleted.
  HRGN piece = ::CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
  if (!update_region_) {
    update_region_ = piece;
  } else {
    ::CombineRgn(update_region_, update_region_, piece, RGN_OR);
    ::DeleteObject(piece);
  }
  if (view_ && ::IsWindow(view_)) ::InvalidateRect(view_, &rect, FALSE);
  dirty_ = TRUE;
}

void CBkViewImpl::DeleteBackBuffer() {
  if (HBITMAP bitmap = back_buffer_.GetBitmap()) ::DeleteObject(bitmap);
  back_buffer_.SetBitmap(nullptr);
}

void CBkViewImpl::OnViewSize() {
  DeleteBackBuffer();
  RECT client{};
  ::GetClientRect(view_, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // A zero width leaves no buffer, and PaintInto then draws nothing.
  if (width == 0) return;
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  if (bitmap) {
    HDC memory = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::PatBlt(memory, 0, 0, width, height, BLACKNESS);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  back_buffer_.SetBitmap(bitmap);
  PlaceSections();
}

void CBkViewImpl::PlaceSections() {
  RECT client{};
  ::GetClientRect(view_, &client);
  PlaceSectionsIn(client);
}

void CBkViewImpl::PlaceSectionsIn(const RECT& client) {
  if (client.right - client.left == 0) return;
  placed_area_ = client;
  WINDOWPOS position{};
  position.x = client.left;
  position.y = client.top;
  position.cx = client.right - client.left;
  position.cy = client.bottom - client.top;
  position.flags = SWP_SHOWWINDOW;
  const auto place = [](CBkDialog& section, WINDOWPOS where) {
    section.SendElementMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&where));
  };
  int header_bottom = client.top;
  if (has_header_) {
    place(header_, position);
    header_bottom = header_.GetRect().bottom;
  }
  int footer_height = 0;
  if (has_footer_) {
    // Placed once in the whole area to learn its height, then again at the bottom. In an area from
    // 0 to 300, a footer of 40 lands at 260, and with a header of 30 the body gets 30 to 260.
    place(footer_, position);
    footer_height = footer_.GetRect().bottom - footer_.GetRect().top;
    WINDOWPOS bottom = position;
    bottom.y = client.bottom - footer_height;
    bottom.cy = footer_height;
    place(footer_, bottom);
  }
  if (has_body_) {
    WINDOWPOS between = position;
    between.y = header_bottom;
    between.cy = client.bottom - footer_height - header_bottom;
    place(body_, between);
  }
  InvalidateAll();
}

void CBkViewImpl::DrawSections(HDC dc, const RECT* area, HRGN region) {
  BkWinManagerLock lock;
  const int saved = ::SaveDC(dc);
  ::SelectObject(dc, BkFontPool::GetFont(0));
  ::SetBkMode(dc, TRANSPARENT);
  if (area) ::IntersectClipRect(dc, area->left, area->top, area->right, area->bottom);
  if (region) ::ExtSelectClipRgn(dc, region, RGN_AND);
  if (has_header_) header_.PaintInRegion(dc, region);
  if (has_body_) body_.PaintInRegion(dc, region);
  if (has_footer_) footer_.PaintInRegion(dc, region);
  // Drawn last, so that no section covers the frame.
  if (CBkWindow* focused = FocusFrameElement()) {
    const RECT frame = focused->GetFocusRect();
    ::DrawFocusRect(dc, &frame);
  }
  ::RestoreDC(dc, saved);
}

void CBkViewImpl::RenderInto(HDC dc, const RECT& area, HRGN update) {
  // Lays out again when the area differs from the last one, because the sections then stand in
  // places meant for another area.
  if (!::EqualRect(&placed_area_, &area)) PlaceSectionsIn(area);
  DrawSections(dc, &area, update);
}

void CBkViewImpl::PaintInto(HDC target) {
  // Without a region DrawSections does not clip, so dropping it here widens the repaint to the
  // whole view, even if rectangles were queued after InvalidateAll.
  if (full_repaint_) {
    if (update_region_) ::DeleteObject(update_region_);
    update_region_ = nullptr;
    full_repaint_ = FALSE;
  }
  HBITMAP bitmap = back_buffer_.GetBitmap();
  if (!bitmap) return;
  // When nothing is stale the last picture is copied again without drawing.
  if (dirty_) {
    HDC memory = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old_bitmap = ::SelectObject(memory, bitmap);
    DrawSections(memory, nullptr, update_region_);
    if (update_region_) ::DeleteObject(update_region_);
    update_region_ = nullptr;
    ::SelectObject(memory, old_bitmap);
    ::DeleteDC(memory);
    dirty_ = FALSE;
  }
  const SIZE size = back_buffer_.GetBitmapSize();
  HDC memory = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old_bitmap = ::SelectObject(memory, bitmap);
  ::BitBlt(target, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old_bitmap);
  ::DeleteDC(memory);
}
