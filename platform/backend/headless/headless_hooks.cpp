// The test hooks of the headless backend.
#include <png.h>

#include <cstdio>

#include "backend/headless/headless_backend.h"
#include "kernel/tick_clock.h"
#include "platform/headless.h"
#include "window/window_state.h"

namespace platform::headless {
namespace {

using backend::Event;
using backend::HeadlessBackend;

// Gives tests free functions that drive and inspect the headless backend. Each hook that needs the
// backend fetches it through this cast, which yields null when there is no backend or another kind
// is in use; the hook then does nothing or returns an empty result. Because backend::Current
// settles the choice on its first call, Use has to come before the other hooks. Input hooks build
// an Event and inject it, while the inspecting ones copy values out under the backend's lock, some
// after flushing pending painting.
HeadlessBackend* Headless() {
  return dynamic_cast<HeadlessBackend*>(backend::Current());
}

void InjectPointer(Event::Kind kind, int x, int y, int button, int wheel = 0) {
  HeadlessBackend* b = Headless();
  if (!b) return;
  Event event;
  event.kind = kind;
  event.screen = POINT{x, y};
  event.button = button;
  event.wheel_delta = wheel;
  b->Inject(event);
}

char16_t UsualCharacter(UINT vk) {
  // Virtual-key codes of letters equal the upper-case ASCII codes, so 'A' (0x41) becomes 0x41 -
  // 0x41 + 0x61 = 'a'. Digits map to themselves.
  if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return static_cast<char16_t>(vk);
  switch (vk) {
    case 0x0D:
      return u'\r';  // Enter
    case 0x09:
      return u'\t';  // Tab
    case 0x08:
      return u'\b';  // Backspace
    case 0x1B:
      return 0x1B;  // Escape
    case 0x20:
      return u' ';
    default:
      return 0;
  }
}

void InjectKey(Event::Kind kind, UINT virtual_key, char16_t character) {
  HeadlessBackend* b = Headless();
  if (!b) return;
  // The placeholder is resolved here, so it does not reach the queue. An explicit 0 passes through
  // and means a key that types nothing.
  if (character == kUsualCharacter) character = UsualCharacter(virtual_key);
  Event event;
  event.kind = kind;
  event.virtual_key = virtual_key;
  event.character = character;
  b->Inject(event);
}

}  // namespace

bool Use() {
  // Select has to run first: Headless() calls Current, which would otherwise settle the choice
  // from the environment. The second test catches a backend that was selected but could not be
  // opened.
  return backend::Select("headless") && Headless() != nullptr;
}

void SetScreen(int width, int height, RECT work_area) {
  if (HeadlessBackend* b = Headless()) b->SetScreen(width, height, work_area);
}

void MouseMove(int x, int y) {
  InjectPointer(Event::Kind::kMouseMove, x, y, 0);
}
void MouseDown(int x, int y, int button) {
  InjectPointer(Event::Kind::kButtonDown, x, y, button);
}
void MouseUp(int x, int y, int button) {
  InjectPointer(Event::Kind::kButtonUp, x, y, button);
}
void Click(int x, int y, int button) {
  MouseDown(x, y, button);
  MouseUp(x, y, button);
}
void Wheel(int x, int y, int delta) {
  InjectPointer(Event::Kind::kWheel, x, y, 0, delta);
}

void KeyDown(UINT virtual_key, char16_t character) {
  InjectKey(Event::Kind::kKeyDown, virtual_key, character);
}
void KeyUp(UINT virtual_key) {
  // A release carries no character; only the press types.
  InjectKey(Event::Kind::kKeyUp, virtual_key, 0);
}
void KeyPress(UINT virtual_key, char16_t character) {
  KeyDown(virtual_key, character);
  KeyUp(virtual_key);
}

void RequestClose(HWND top_level) {
  HeadlessBackend* b = Headless();
  if (!b) return;
  Event event;
  event.kind = Event::Kind::kCloseRequest;
  event.window = b->NativeOf(top_level);
  // NativeOf gives 0 for a window the backend does not know, and then nothing is queued.
  if (event.window) b->Inject(event);
}

void AdvanceInputClock(DWORD milliseconds) {
  // Shifts only the stamps of input injected later; timers do not notice.
  if (HeadlessBackend* b = Headless()) b->AdvanceClock(milliseconds);
}

void AdvanceClock(DWORD milliseconds) {
  AdvanceTickCount(milliseconds);
}

bool ReadPixels(HWND top_level, Picture* picture) {
  HeadlessBackend* b = Headless();
  if (!b) return false;
  // What the calling thread drew and its loop has not presented yet counts as shown.
  window::PresentPendingWindows();
  // Pending windows are presented before this call, not inside it, because Present takes the same
  // lock that WithWindow holds. The pixels are copied, so the picture outlives the window. A known
  // window that was never presented gives true with a 0 x 0 picture.
  return b->WithWindow(top_level, [&](const HeadlessBackend::WindowRecord& record) {
    picture->width = record.width;
    picture->height = record.height;
    picture->pixels = record.pixels;
  });
}

namespace {

// Encodes the picture as an RGB PNG into an open file. Only libpng's own objects and a
// volatile flag live across its longjmp, so nothing here can be clobbered by it.
bool EncodePng(FILE* file, const Picture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = false;  // set after setjmp: must survive a longjmp
  // Allocated before setjmp, so a longjmp does not skip its destructor.
  std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
  // setjmp returns 0 on the first pass. An error inside libpng jumps back here with a nonzero
  // value, which skips the block and leaves ok false, and cleanup below runs either way.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint32_t pixel = picture.At(x, y);
        // The casts keep the low byte and the alpha byte is dropped: 0xFF336699 is written as 33,
        // 66, 99.
        row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(pixel >> 16);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  // Handles the partial cases too: info is only created when png was, and a null pointer is passed
  // for whichever is missing.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return ok;
}

}  // namespace

bool WritePng(HWND top_level, const std::string& path) {
  Picture picture;
  // The size is checked before the file is opened, so an unknown or never presented window creates
  // no file.
  if (!ReadPixels(top_level, &picture) || picture.width <= 0 || picture.height <= 0) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool encoded = EncodePng(file, picture);
  // fclose stands first so that the file is closed even when encoding failed. Its result counts
  // because buffered data may only reach the disk, and fail, at this point.
  return std::fclose(file) == 0 && encoded;
}

RECT TakePresentedBounds(HWND top_level) {
  RECT bounds{};
  // Flushes what the calling thread has drawn, so that it counts towards this result and not the
  // next one.
  window::PresentPendingWindows();
  if (HeadlessBackend* b = Headless())
    b->WithWindow(top_level, [&](HeadlessBackend::WindowRecord& record) {
      // Read and reset happen under one lock, so a present from another thread falls wholly into
      // this result or into the next.
      bounds = record.presented_bounds;
      record.presented_bounds = RECT{};
    });
  return bounds;
}

DesktopState StateOf(HWND top_level) {
  DesktopState state;
  if (HeadlessBackend* b = Headless())
    b->WithWindow(top_level, [&](const HeadlessBackend::WindowRecord& record) {
      state.known = true;
      // Anything but hidden counts as visible, so a minimised window reports both visible and
      // minimized.
      state.visible = record.state != backend::ShowState::kHidden;
      state.minimized = record.state == backend::ShowState::kMinimized;
      state.maximized = record.state == backend::ShowState::kMaximized;
      state.has_shape = record.has_shape;
      state.moving = record.moving;
      state.rect = record.rect;
      state.title = record.title;
    });
  return state;
}

int CurrentCursorId() {
  HeadlessBackend* b = Headless();
  // 0 also stands for a hidden cursor, so it does not by itself show that the backend is absent.
  return b ? b->cursor_id() : 0;
}

void AddForeignWindow(std::uint64_t id, const std::u16string& title,
                      const std::u16string& class_name, ForeignShown shown) {
  // kMinimized is added as visible and iconic, kHidden as neither, kNormal as visible only.
  if (HeadlessBackend* b = Headless())
    b->AddForeign(backend::ForeignWindow{id, title, class_name}, shown != ForeignShown::kHidden,
                  shown == ForeignShown::kMinimized);
}

void ClearForeignWindows() {
  if (HeadlessBackend* b = Headless()) b->ClearForeign();
}

int BeepCount() {
  HeadlessBackend* b = Headless();
  return b ? b->beeps() : 0;
}

int ForeignShowCommand(std::uint64_t id) {
  HeadlessBackend* b = Headless();
  // -1 covers three cases: no headless backend, an unknown id, and a window that was sent no
  // command.
  return b ? b->ForeignShowCommand(id) : -1;
}

bool ForeignActivated(std::uint64_t id) {
  HeadlessBackend* b = Headless();
  return b && b->ForeignActivated(id);
}

int PresentCount(HWND top_level) {
  int count = 0;
  if (HeadlessBackend* b = Headless())
    b->WithWindow(top_level,
                  [&](const HeadlessBackend::WindowRecord& record) { count = record.presents; });
  return count;
}

}  // namespace platform::headless
