// Presenting a surface at a device scale.
#include "gdi/scaled_present.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi/font_library.h"
#include "gdi/objects.h"
#include "gdi/scaled_text.h"
#include "gdi/text_render.h"

namespace platform::gdi {
namespace {

// An x8r8g8b8 view of surface pixels: what sits in the alpha byte is never shown.
pixman_image_t* OpaqueView(const Surface& surface) {
  // The view uses the surface's own memory without copying it, so the surface must outlive the
  // view and the caller has to unref it. Pixman takes a mutable pointer even for an image that is
  // only read, hence the const_cast.
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, surface.width(), surface.height(),
                                  const_cast<std::uint32_t*>(surface.pixels()),
                                  surface.stride_bytes());
}

// The run's font at the scale: its height (cell or em) and width multiplied.
LOGFONTW ScaledFont(const LOGFONTW& log, const DeviceScale& scale) {
  LOGFONTW scaled = log;
  // The sign survives, so a negative em height stays one: -13 at 1.5 is -19.5, rounded to -20. A
  // width of 0 stays 0 and still leaves the choice to the font mapper.
  scaled.lfHeight = static_cast<LONG>(std::lround(log.lfHeight * scale.factor()));
  scaled.lfWidth = static_cast<LONG>(std::lround(log.lfWidth * scale.factor()));
  // A height of 0 asks for the default size, so a tiny font must not round down to it: 1 at 0.4
  // keeps its height of 1.
  if (log.lfHeight != 0 && scaled.lfHeight == 0) scaled.lfHeight = log.lfHeight;
  return scaled;
}

bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Works in a fixed order: widen the damage, map it to device pixels, rebuild the text-free
// background there, enlarge that, then draw the glyphs on top. The returned surface belongs to
// this object and is replaced when the device size changes.
const Surface& ScaledPresent::Render(const Surface& surface, const pixman_region32_t& damage,
                                     PixRegion* device_damage) {
  const int width = scale_.ToDevice(surface.width());
  const int height = scale_.ToDevice(surface.height());
  PixRegion changed(damage);
  // New buffers hold nothing from earlier calls, so the given damage is not enough and the whole
  // surface counts as changed.
  if (!device_ || device_->width() != width || device_->height() != height) {
    device_ = std::make_shared<Surface>(width, height);
    background_ = std::make_unique<Surface>(surface.width(), surface.height());
    changed.Set(RECT{0, 0, surface.width(), surface.height()});
  }
  // A smooth enlargement mixes each pixel with its neighbours: one more pixel around every
  // change is affected.
  PixRegion grown;
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(changed.mut(), &count);
  for (int i = 0; i < count; ++i) {
    PixRegion box(RECT{boxes[i].x1 - 1, boxes[i].y1 - 1, boxes[i].x2 + 1, boxes[i].y2 + 1});
    pixman_region32_union(grown.get(), grown.get(), box.get());
  }
  // Growing may have pushed boxes past the edges, for instance to -1, where there are no pixels to
  // read.
  grown.IntersectRect(RECT{0, 0, surface.width(), surface.height()});
  scale_.ToDevice(*grown.get(), device_damage->get());
  device_damage->IntersectRect(RECT{0, 0, width, height});
  if (device_damage->empty()) return *device_;

  // The enlargement reads one pixel around what it draws.
  const RECT extents = grown.Bounds();
  // Damage from 10 to 20 has grown to 9 to 21, and this reads 8 to 22. Without the extra ring the
  // filter would mix in stale background pixels at the border.
  const PixRegion read(RECT{std::max(0, extents.left - 1), std::max(0, extents.top - 1),
                            std::min(surface.width(), extents.right + 1),
                            std::min(surface.height(), extents.bottom + 1)});
  // Places of runs that no longer show. They are erased only after DrawRuns, because the claims
  // hold indices into the same list; erasing from the highest index down keeps the remaining
  // indices valid.
  std::vector<size_t> gone;
  const std::vector<Claim> claims = TakeBackground(surface, read, &gone);
  Enlarge(*device_damage);
  if (!surface.text_runs) return *device_;
  std::vector<TextRun>& runs = surface.text_runs->runs();
  DrawRuns(runs, claims, *device_damage);
  // `gone` is in falling order.
  for (size_t i : gone) runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
  return *device_;
}

std::vector<ScaledPresent::Claim> ScaledPresent::TakeBackground(const Surface& surface,
                                                                const PixRegion& area,
                                                                std::vector<size_t>* gone) {
  // The whole bounding box is copied, text included; the loop over the runs then replaces the text
  // with what was underneath.
  const RECT bounds = area.Bounds();
  for (int y = bounds.top; y < bounds.bottom; ++y)
    std::copy(surface.row(y) + bounds.left, surface.row(y) + bounds.right,
              background_->row(y) + bounds.left);
  std::vector<Claim> claims;
  if (!surface.text_runs) return claims;
  const std::vector<TextRun>& runs = surface.text_runs->runs();
  PixRegion claimed;
  // Newest first: a pixel belongs to the newest run that still shows there.
  for (size_t i = runs.size(); i-- > 0;) {
    const TextRun& run = runs[i];
    // Runs away from the area are not examined, so one that has been painted over there can stay
    // listed until a later call reaches it.
    if (!Overlaps(run.box, bounds)) continue;
    PixRegion intact;
    std::u16string text;
    if (!ShownPart(surface, run, &intact, &text)) {
      gone->push_back(i);
      continue;
    }
    Claim claim{i, PixRegion(), std::move(text)};
    // Takes away what newer runs already own. The full intact part is then added to `claimed`,
    // before clipping to the area, so older runs cannot take it.
    pixman_region32_subtract(claim.area.get(), intact.get(), claimed.get());
    pixman_region32_union(claimed.get(), claimed.get(), intact.get());
    claim.area.Intersect(area);
    // The run still shows somewhere, but owns nothing here. It gets no claim, yet it stays in the
    // surface's list.
    if (claim.area.empty()) continue;
    const int box_width = run.box.right - run.box.left;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(claim.area.get(), &count);
    for (int b = 0; b < count; ++b)
      for (int y = boxes[b].y1; y < boxes[b].y2; ++y) {
        // `before` holds the box row by row. With a box at left 10, top 5 and 20 wide, pixel (12,
        // 7) is at 2 × 20 + 2 = 42.
        const size_t first = static_cast<size_t>(y - run.box.top) * box_width +
                             static_cast<size_t>(boxes[b].x1 - run.box.left);
        std::copy_n(run.before.begin() + static_cast<std::ptrdiff_t>(first),
                    boxes[b].x2 - boxes[b].x1, background_->row(y) + boxes[b].x1);
      }
    claims.push_back(std::move(claim));
  }
  return claims;
}

void ScaledPresent::Enlarge(const PixRegion& device_area) {
  // Device pixel (X, Y) shows the program picture at ((X + ½) / f, (Y + ½) / f).
  pixman_image_t* source = OpaqueView(*background_);
  pixman_transform_t transform;
  // Pixman's transform leads from target to source, so it needs the inverse: at factor 2 it is
  // 0.5, and device pixel 6 with its centre at 6.5 samples the source at 3.25.
  const pixman_fixed_t inverse = pixman_double_to_fixed(1.0 / scale_.factor());
  pixman_transform_init_scale(&transform, inverse, inverse);
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // At the picture's edge the filter reaches past the last pixel. Repeating the edge pixel keeps
  // the border from being mixed with empty black.
  pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
  pixman_image_t* target = OpaqueView(*device_);
  // The composite below covers the bounding box; the clip limits the writing to the pixels that
  // are really damaged.
  pixman_image_set_clip_region32(target, device_area.mut());
  const RECT b = device_area.Bounds();
  // The source offset equals the target offset, since both are given in device pixels and the
  // transform is applied afterwards.
  pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, b.left, b.top, 0, 0, b.left,
                           b.top, b.right - b.left, b.bottom - b.top);
  pixman_image_unref(target);
  pixman_image_unref(source);
}

// Each run's glyphs at the scaled size, at the scaled pen positions of the 96-dpi layout (so
// that carets and selections stay where the program measured them).
void ScaledPresent::DrawRuns(const std::vector<TextRun>& runs, const std::vector<Claim>& claims,
                             const PixRegion& device_damage) {
  FontLibrary& fonts = GdiTables::Get().Fonts();
  if (fonts.closed()) return;
  // Lives for the whole loop; otherwise every run drawn here would itself be recorded as text of
  // device_.
  TextReplay replay;
  for (const Claim& claim : claims) {
    const TextRun& run = runs[claim.run];
    DeviceContext dc(DcKind::kMemory);
    dc.surface = device_;
    // The claim becomes the clip of a temporary memory context, so the glyphs land only where this
    // run is the newest one shown and where the device picture is being refreshed.
    scale_.ToDevice(*claim.area.get(), dc.visible.get());
    dc.visible.Intersect(device_damage);
    if (dc.visible.empty()) continue;
    std::shared_ptr<RealizedFont> font = fonts.Realize(ScaledFont(run.font, scale_));
    if (!font) continue;
    const int device_x = scale_.ToDevice(run.x);
    std::vector<INT> dx(run.text.size());
    int previous = device_x;
    for (size_t i = 0; i < run.text.size(); ++i) {
      // Scales the absolute pen positions and takes differences, so rounding errors do not add up.
      // Pens 7 and 14 at 1.5 end at 21, however the 10.5 in between is rounded.
      const int next = scale_.ToDevice(static_cast<long long>(run.x) + run.pen_after[i]);
      dx[i] = next - previous;
      previous = next;
    }
    Canvas canvas(dc);
    // claim.text has blanks for lost glyphs but the same length as run.text, so each entry of dx
    // still belongs to its unit.
    DrawRun(canvas, *font, claim.text, device_x, scale_.ToDevice(run.baseline), run.pixel,
            dx.data());
  }
}

}  // namespace platform::gdi
