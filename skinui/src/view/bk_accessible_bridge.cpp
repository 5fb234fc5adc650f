// Loading the accessibility bridge module for a dialog, and keeping it told.
#include <skinui/bk_accessible_bridge.h>
#include <skinui/bk_view.h>

#include <string>

namespace {

// Decides whether a dialog needs an accessibility bridge, loads the module that provides it and
// sends it the element tree when that has changed. Start either starts the bridge at once, when a
// screen reader is reported, or remembers the dialog and view and launches the bus probe, whose
// answer OnBusFound acts on. Refresh does nothing until StartBridge has set bridge_, and Stop
// undoes both paths.
constexpr const char16_t* kModuleName = u"checkpass-a11y.so";

bool SameNode(const a11y::Node& a, const a11y::Node& b) {
  // Refresh sends a tree only when this comparison fails, so a node field missing here could
  // change without the bridge hearing of it.
  return a.id == b.id && a.role == b.role && a.name == b.name && a.description == b.description &&
         a.text == b.text && a.enabled == b.enabled && a.focusable == b.focusable &&
         a.focused == b.focused && a.checked == b.checked && a.x == b.x && a.y == b.y &&
         a.width == b.width && a.height == b.height;
}

bool SameTree(const a11y::Tree& a, const a11y::Tree& b) {
  if (a.title != b.title || a.active != b.active || a.x != b.x || a.y != b.y ||
      a.width != b.width || a.height != b.height || a.nodes.size() != b.nodes.size())
    return false;
  for (std::size_t i = 0; i < a.nodes.size(); ++i)
    if (!SameNode(a.nodes[i], b.nodes[i])) return false;
  return true;
}

// The module beside the program (a build tree), else in the installed library folder.
HMODULE LoadBridgeModule() {
  std::u16string program(4096, u'\0');
  const DWORD length =
      ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  // A length equal to the buffer size means the path was cut short, so no folder is derived from
  // it.
  if (length == 0 || length >= program.size()) return nullptr;
  std::u16string folder = program.substr(0, length);
  // For /opt/x/bin/app this leaves /opt/x/bin/, and the second candidate then leads into
  // /opt/x/lib/.
  folder.erase(folder.find_last_of(u"/\\") + 1);
  for (const std::u16string& candidate :
       {folder + kModuleName, folder + u"../lib/checkpass/" + kModuleName}) {
    if (::GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    if (HMODULE module = ::LoadLibraryW(candidate.c_str())) return module;
  }
  return nullptr;
}

}  // namespace

CBkAccessibleBridge::~CBkAccessibleBridge() {
  Stop();
}

void CBkAccessibleBridge::Start(HWND dialog, CBkViewImpl* view) {
  if (bridge_) return;
  BOOL screen_reader = FALSE;
  // Without a desktop (a virtual screen) there is nobody to ask.
  if (!::SystemParametersInfoW(SPI_GETSCREENREADER, 0, &screen_reader, 0)) return;
  if (!screen_reader) {
    probed_dialog_ = dialog;
    probed_view_ = view;
    BkProbeAccessibilityBus(dialog);
    return;
  }
  StartBridge(dialog, view);
}

void CBkAccessibleBridge::OnBusFound() {
  if (!bridge_ && probed_dialog_ && ::IsWindow(probed_dialog_))
    StartBridge(probed_dialog_, probed_view_);
}

void CBkAccessibleBridge::StartBridge(HWND dialog, CBkViewImpl* view) {
  // Never freed: the module's types stay registered for the life of the process.
  HMODULE module = LoadBridgeModule();
  if (!module) return;
  auto start = reinterpret_cast<a11y::StartBridgeFunction>(
      ::GetProcAddress(module, a11y::kStartBridgeExport));
  if (!start) return;
  dialog_ = dialog;
  view_ = view;
  // Makes the Refresh below send its tree without comparing it with one left from an earlier
  // bridge.
  sent_once_ = false;
  bridge_ = start(this);
  Refresh();
}

void CBkAccessibleBridge::Stop() {
  // Cleared even when no bridge runs, so that a probe answered late finds no dialog to start one
  // for.
  probed_dialog_ = nullptr;
  probed_view_ = nullptr;
  if (!bridge_) return;
  bridge_->Stop();
  bridge_ = nullptr;
  dialog_ = nullptr;
  view_ = nullptr;
}

void CBkAccessibleBridge::Refresh() {
  if (!bridge_ || !view_ || !::IsWindow(dialog_)) return;
  a11y::Tree tree;
  view_->DescribeAccessibleTree(dialog_, &tree);
  if (sent_once_ && SameTree(tree, sent_)) return;
  bridge_->Update(tree);
  sent_ = std::move(tree);
  sent_once_ = true;
}

// Posted, so the action is handled from the dialog's message loop and not inside the module's
// call.
void CBkAccessibleBridge::DoAction(unsigned id) {
  ::PostMessageW(dialog_, WM_BKACCESSIBLE_ACTION, static_cast<WPARAM>(id), 0);
}
