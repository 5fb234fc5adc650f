// Recording text runs for the scaled presentation, and carrying them through blits.
#include "gdi/scaled_text.h"

#include <algorithm>
#include <utility>

#include "gdi/canvas.h"
#include "gdi/font_library.h"
#include "gdi/objects.h"
#include "gdi/text_render.h"

namespace platform::gdi {
namespace {

// A surface's run list is bounded: the oldest runs go first.
constexpr size_t kMaxRuns = 256;

// Exactly 1.0 also serves as the off switch: TextRunRecorder and CarryTextRuns compare against it
// and return early.
double text_scale = 1.0;
// A depth, not a flag, so that nested TextReplay objects work: recording resumes when the last one
// is gone.
int replaying = 0;

// The reference points into the font object, so a caller that keeps the description has to copy
// it.
const LOGFONTW& LogFontOf(DeviceContext& dc) {
  FontObject* font = FindFont(dc.state.font);
  if (!font) font = FindFont(GdiTables::Get().Stock(SYSTEM_FONT));
  return font->log;
}

// `out` gets an entry for every pixel of the box, 0 where the box lies off the surface, so the
// index (y - top) * width + (x - left) holds everywhere.
void CopyBox(const Surface& surface, const RECT& box, std::vector<std::uint32_t>* out) {
  const int width = box.right - box.left;
  out->assign(static_cast<size_t>(width) * (box.bottom - box.top), 0);
  for (int y = box.top; y < box.bottom; ++y) {
    if (y < 0 || y >= surface.height()) continue;
    const int x0 = std::max<int>(box.left, 0), x1 = std::min<int>(box.right, surface.width());
    if (x0 >= x1) continue;
    std::copy(surface.row(y) + x0, surface.row(y) + x1,
              out->begin() + static_cast<std::ptrdiff_t>(y - box.top) * width + (x0 - box.left));
  }
}

// Subtracts `outer` from `inner` and looks for a remainder; an empty `inner` is therefore covered
// by anything.
bool Covers(const PixRegion& outer, const PixRegion& inner) {
  PixRegion rest;
  pixman_region32_subtract(rest.get(), inner.mut(), outer.mut());
  return rest.empty();
}

// Right and bottom edges are exclusive: spans 0..10 and 10..20 only touch and do not overlap.
bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The unit whose advance holds surface column x (the first or last one beyond the run).
size_t UnitAt(const TextRun& run, int x) {
  // With pen_after {7, 14, 20}, offset 7 gives unit 1 and offset 25 is clamped to unit 2.
  // pen_after must not be empty, or size() - 1 wraps.
  const auto it = std::upper_bound(run.pen_after.begin(), run.pen_after.end(), x - run.x);
  return std::min<size_t>(static_cast<size_t>(it - run.pen_after.begin()),
                          run.pen_after.size() - 1);
}

// Pixels per unit inside `area`: the ink pixels (changed by the run), or all of those in the
// unit's own columns.
enum class Count { kInk, kAll };
// `area` must lie inside run.box, because the picture indices are not checked. Ink that overhangs
// the run's ends is credited to the first or last unit, while kAll leaves those columns out.
std::vector<int> PixelsIn(const TextRun& run, const PixRegion& area, Count what) {
  std::vector<int> ink(run.text.size(), 0);
  const int width = run.box.right - run.box.left;
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(area.mut(), &count);
  const size_t last = run.pen_after.size() - 1;
  for (int i = 0; i < count; ++i)
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
      // Index of surface column 0 in this row, which may wrap below zero until x is added. With
      // box.left 40, width 10 and the third row, 20 - 40 + 43 gives 23 for x = 43.
      const size_t row = static_cast<size_t>(y - run.box.top) * width - run.box.left;
      // Searched once per row; after that the unit only moves forward along with x.
      size_t unit = UnitAt(run, boxes[i].x1);
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) {
        while (unit < last && x - run.x >= run.pen_after[unit]) ++unit;
        if (what == Count::kAll) {
          // The unit's own columns: those beyond the run's ends belong to no glyph's cell.
          const int pen = x - run.x;
          if (pen >= (unit == 0 ? 0 : run.pen_after[unit - 1]) && pen < run.pen_after[unit])
            ++ink[unit];
        } else if (run.before[row + x] != run.after[row + x]) {
          ++ink[unit];
        }
      }
    }
  return ink;
}

std::vector<int> InkIn(const TextRun& run, const PixRegion& area) {
  return PixelsIn(run, area, Count::kInk);
}

// The second half of a UTF-16 pair, 0xDC00 to 0xDFFF.
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c < 0xE000;
}

}  // namespace

void SetTextScale(double factor) {
  text_scale = factor;
}

double TextScale() {
  return text_scale;
}

// Compares the surface with run.after pixel by pixel and collects the equal stretches of each row.
// A pixel painted over in the same colour still counts as intact.
PixRegion IntactArea(const Surface& surface, const TextRun& run) {
  std::vector<pixman_box32_t> kept;
  const int width = run.box.right - run.box.left;
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(run.area.mut(), &count);
  for (int i = 0; i < count; ++i) {
    pixman_box32_t b = boxes[i];
    // Keeps the reads below inside the surface's right and bottom edges; a box wholly beyond them
    // becomes inverted and yields nothing.
    b.x2 = std::min(b.x2, surface.width());
    b.y2 = std::min(b.y2, surface.height());
    for (int y = b.y1; y < b.y2; ++y) {
      const std::uint32_t* now = surface.row(y);
      // Index of surface column 0 in the box's row (wrapping arithmetic: the box may start
      // right of it).
      const size_t row = static_cast<size_t>(y - run.box.top) * width - run.box.left;
      const auto left = [&](int x) { return run.after[row + x]; };
      int x = b.x1;
      while (x < b.x2) {
        while (x < b.x2 && now[x] != left(x)) ++x;
        const int start = x;
        while (x < b.x2 && now[x] == left(x)) ++x;
        // One span, one pixel high. In columns 3..9 with only column 5 changed, the spans are 3..5
        // and 6..9.
        if (x > start) kept.push_back(pixman_box32_t{start, y, x, y + 1});
      }
    }
  }
  PixRegion intact;
  // init_rects overwrites the structure without releasing it, so the region made by the
  // constructor is finished first; the destructor then frees the new one.
  pixman_region32_fini(intact.get());
  pixman_region32_init_rects(intact.get(), kept.data(), static_cast<int>(kept.size()));
  return intact;
}

// Judges each unit by two counts, its ink and its whole cell, and at least half of both must
// survive. A rejected unit becomes a space, so the text keeps its length and still matches
// pen_after, and its columns leave *intact.
bool ShownPart(const Surface& surface, const TextRun& run, PixRegion* intact,
               std::u16string* text) {
  *intact = IntactArea(surface, run);
  *text = run.text;
  if (intact->empty()) return false;
  const std::vector<int> kept = InkIn(run, *intact);
  // A glyph shows only on the background it was drawn on: white text on a selection whose
  // highlight was erased to white keeps its ink pixels, but not the rest of its cell.
  const std::vector<int> cell = PixelsIn(run, run.area, Count::kAll);
  // Counted before the loop, so that columns subtracted for one unit do not lower the counts of
  // its neighbours.
  const std::vector<int> kept_cell = PixelsIn(run, *intact, Count::kAll);
  bool any = false;
  for (size_t i = 0; i < text->size(); ++i) {
    // Units without ink, such as spaces, are neither blanked nor taken as a sign that the run
    // shows; a run of nothing but spaces returns false.
    if (run.ink[i] == 0) continue;
    // Doubling avoids rounding: of 11 ink pixels, 6 kept pass (12 >= 11) and 5 do not (10 < 11).
    if (kept[i] * 2 >= run.ink[i] && kept_cell[i] * 2 >= cell[i]) {
      any = true;
      continue;
    }
    (*text)[i] = u' ';
    // Both halves of a pair go together, so that no lone low surrogate is left behind.
    if (i + 1 < text->size() && IsLowSurrogate((*text)[i + 1])) (*text)[i + 1] = u' ';
    // Its pixels show the surface as it is, not the background the run was drawn on.
    const int from = run.x + (i == 0 ? 0 : run.pen_after[i - 1]);
    const int to = run.x + run.pen_after[i];
    // A negative advance puts `to` left of `from`, hence the min and max.
    PixRegion dropped(RECT{std::min(from, to), run.box.top, std::max(from, to), run.box.bottom});
    pixman_region32_subtract(intact->get(), intact->get(), dropped.get());
  }
  return any;
}

// The surface must already hold the new run's pixels, since older runs are tested against what it
// shows now. Runs whose box does not meet the new one are kept without that costly test.
void TextRuns::Add(const Surface& surface, TextRun run) {
  std::erase_if(runs_, [&](const TextRun& old) {
    if (!Overlaps(old.box, run.box)) return false;
    PixRegion intact;
    std::u16string text;
    return Covers(run.area, old.area) || !ShownPart(surface, old, &intact, &text);
  });
  // Runs are appended, so the front is the oldest, and one removal makes room for the one run
  // added.
  if (runs_.size() >= kMaxRuns) runs_.erase(runs_.begin());
  runs_.push_back(std::move(run));
}

// Takes the picture before drawing. Each early return leaves canvas_ null, which makes the
// destructor do nothing.
TextRunRecorder::TextRunRecorder(Canvas& canvas, RealizedFont& font, std::u16string_view text,
                                 int x, int baseline, std::uint32_t pixel, const INT* dx,
                                 int tab_width) {
  // Refusing empty text also keeps pen_after.back() below valid.
  if (text_scale == 1.0 || replaying > 0 || canvas.dc().monochrome || text.empty()) return;
  if (dx) {
    run_.pen_after.resize(text.size());
    long long pen = 0;
    // Summed in 64 bits before being narrowed to int; dx {7, 7, 6} gives {7, 14, 20}.
    for (size_t i = 0; i < text.size(); ++i) run_.pen_after[i] = ClampCoordinate(pen += dx[i]);
  } else {
    run_.pen_after = RunOffsets(font, text, tab_width);
  }
  const int end = run_.pen_after.back();
  // Glyphs may reach a little past their advances and the font's cell (italics, accents).
  const int margin = std::max(2, font.em_pixels / 3);
  // `end` is negative when the advances run leftwards, so both sides take 0 into account. For x
  // 100, end 50 and em 12 the margin is 4 and the box spans 96..154.
  RECT box{std::min(0, end) + x - margin, baseline - font.ascent - margin,
           std::max(0, end) + x + margin, baseline + font.descent + margin};
  const RECT surface_rect{0, 0, canvas.surface().width(), canvas.surface().height()};
  box = RECT{std::max(box.left, surface_rect.left), std::max(box.top, surface_rect.top),
             std::min(box.right, surface_rect.right), std::min(box.bottom, surface_rect.bottom)};
  run_.area = canvas.clip();
  run_.area.IntersectRect(box);
  if (run_.area.empty()) return;
  // Shrunk to what the clip leaves, so the two pictures hold no more than needed and `area` stays
  // inside `box`, as PixelsIn requires.
  run_.box = run_.area.Bounds();
  run_.font = LogFontOf(canvas.dc());
  run_.text = std::u16string(text);
  run_.x = x;
  run_.baseline = baseline;
  run_.pixel = pixel;
  CopyBox(canvas.surface(), run_.box, &run_.before);
  // Set last: from here on the destructor will store the run, so the canvas must outlive this
  // object.
  canvas_ = &canvas;
}

// The second picture uses the same box as the first, so equal indices mean the same pixel and
// their difference is the run's ink.
TextRunRecorder::~TextRunRecorder() {
  if (!canvas_) return;
  Surface& surface = canvas_->surface();
  CopyBox(surface, run_.box, &run_.after);
  run_.ink = InkIn(run_, run_.area);
  if (!surface.text_runs) surface.text_runs = std::make_shared<TextRuns>();
  surface.text_runs->Add(surface, std::move(run_));
}

TextReplay::TextReplay() {
  ++replaying;
}

TextReplay::~TextReplay() {
  --replaying;
}

void CarryTextRuns(HDC dst_handle, int x, int y, int width, int height, HDC src_handle, int src_x,
                   int src_y) {
  if (text_scale == 1.0) return;
  DeviceContext* dst = FindDC(dst_handle);
  DeviceContext* src = FindDC(src_handle);
  if (!dst || !src || dst->monochrome || src->monochrome || width <= 0 || height <= 0) return;
  if (!src->surface->text_runs || src->surface->text_runs->runs().empty()) return;
  Canvas target(*dst);
  Canvas source(*src);
  // The far corner is added in 64 bits, so src_x + width cannot overflow before the conversion to
  // surface coordinates.
  const RECT from{source.SurfaceX(src_x), source.SurfaceY(src_y),
                  source.SurfaceX(static_cast<long long>(src_x) + width),
                  source.SurfaceY(static_cast<long long>(src_y) + height)};
  const int shift_x = target.SurfaceX(x) - from.left, shift_y = target.SurfaceY(y) - from.top;
  // Limits the carried runs to the part of the target rectangle inside the destination's clip.
  PixRegion landing = target.clip();
  landing.IntersectRect(
      RECT{from.left + shift_x, from.top + shift_y, from.right + shift_x, from.bottom + shift_y});
  if (landing.empty()) return;
  // Source and destination may be one surface: then the runs are taken from a copy.
  std::vector<TextRun> copy;
  // TextRuns::Add erases and appends in the very vector being walked, which would invalidate the
  // loop's references.
  if (src->surface == dst->surface) copy = src->surface->text_runs->runs();
  const std::vector<TextRun>& carried =
      src->surface == dst->surface ? copy : src->surface->text_runs->runs();
  for (const TextRun& old : carried) {
    if (!Overlaps(old.box, from)) continue;
    TextRun run = old;
    // Pixels drawn over in the source are no longer the run's and must not be claimed at the
    // destination.
    run.area = IntactArea(*src->surface, old);
    run.area.IntersectRect(from);
    run.area.Translate(shift_x, shift_y);
    run.area.Intersect(landing);
    if (run.area.empty()) continue;
    // The box moves without being clipped, because `before` and `after` are still laid out by its
    // old size; only `area` is cut to the landing part.
    run.box = RECT{old.box.left + shift_x, old.box.top + shift_y, old.box.right + shift_x,
                   old.box.bottom + shift_y};
    run.x += shift_x;
    run.baseline += shift_y;
    // Recounted for the part that landed, so ShownPart later measures losses against that and not
    // against the whole original run.
    run.ink = InkIn(run, run.area);
    Surface& surface = *dst->surface;
    if (!surface.text_runs) surface.text_runs = std::make_shared<TextRuns>();
    surface.text_runs->Add(surface, std::move(run));
  }
}

}  // namespace platform::gdi
