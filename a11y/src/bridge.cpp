// The accessibility bridge module: ATK objects for the window, put on the desktop's
// accessibility bus (AT-SPI) by libatk-bridge, as toolkits other than GTK do. Everything
// ATK and the bus do runs on one thread of the bridge's own, with GLib's main loop; the
// window thread hands it descriptions of the window and hears of actions by its own
// messages, so the window never waits on the bus.
#include <atk-bridge.h>
#include <atk/atk.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "a11y/accessible_tree.h"
#include "atk_nodes.h"

namespace a11y {
namespace {

// ATK asks for its root through class functions without user data: the one root of the
// process, set once its thread has made it.
AtkObject* g_root = nullptr;

AtkObject* RootObject() {
  return g_root;
}
const gchar* ToolkitName() {
  return "skinui";
}
const gchar* ToolkitVersion() {
  return "1.0";
}

// How long closing the window waits for the bridge to leave the bus; a bus that does not
// answer (its calls time out after many seconds) keeps only the bridge's thread.
constexpr auto kStopWait = std::chrono::milliseconds(500);

class Bridge final : public IAccessibleBridge, public IAccessibleWindow {
 public:
  explicit Bridge(IAccessibleWindow* window) : window_(window) {
    thread_ = std::thread([this] { Run(); });
  }

  // The tree's actions pass here, so that none reaches a window that has gone.
  void DoAction(unsigned id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (window_) window_->DoAction(id);
  }

  void Update(const Tree& tree) override {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = tree;
    if (scheduled_ || !context_) return;
    scheduled_ = true;
    Queue(context_, ApplyPending, this);
  }

  void Stop() override {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    window_ = nullptr;
    // Queued, so that a loop not running yet ends as soon as it starts.
    if (context_) Queue(context_, QuitLoop, this);
    if (!finished_changed_.wait_for(lock, kStopWait, [this] { return finished_; })) {
      // Still waiting on the bus: the thread ends by itself, or with the process.
      lock.unlock();
      thread_.detach();
      return;
    }
    lock.unlock();
    thread_.join();
    delete this;
  }

 private:
  ~Bridge() = default;

  // Runs `function` on the bridge thread's loop, never on the calling thread.
  static void Queue(GMainContext* context, GSourceFunc function, gpointer data) {
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, function, data, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
  }
  static gboolean QuitLoop(gpointer self_pointer) {
    auto* self = static_cast<Bridge*>(self_pointer);
    if (self->loop_) g_main_loop_quit(self->loop_);
    return G_SOURCE_REMOVE;
  }

  void Run() {
    AtkUtilClass* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = RootObject;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    AtkTree tree(this);
    g_root = tree.Root();
    tree_ = &tree;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      context_ = g_main_context_default();
      loop_ = loop;
      if (pending_ && !scheduled_) {
        scheduled_ = true;
        Queue(context_, ApplyPending, this);
      }
      if (stopping_) Queue(context_, QuitLoop, this);
    }
    // Registers the application with the desktop's registry, on this thread's main loop.
    const bool registered = atk_bridge_adaptor_init(nullptr, nullptr) == 0;
    if (registered) {
      g_main_loop_run(loop);
      atk_bridge_adaptor_cleanup();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    loop_ = nullptr;
    context_ = nullptr;
    tree_ = nullptr;
    g_main_loop_unref(loop);
    finished_ = true;
    finished_changed_.notify_all();
  }

  static gboolean ApplyPending(gpointer self_pointer) {
    auto* self = static_cast<Bridge*>(self_pointer);
    std::optional<Tree> next;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->scheduled_ = false;
      next.swap(self->pending_);
    }
    if (next && self->tree_) self->tree_->Apply(*next);
    return G_SOURCE_REMOVE;
  }

  IAccessibleWindow* window_;
  std::thread thread_;
  std::mutex mutex_;
  std::optional<Tree> pending_;
  bool scheduled_ = false;
  bool stopping_ = false;
  bool finished_ = false;
  std::condition_variable finished_changed_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  AtkTree* tree_ = nullptr;  // the bridge thread's only
};

}  // namespace
}  // namespace a11y

extern "C" __attribute__((visibility("default"))) a11y::IAccessibleBridge*
CheckpassStartAccessibleBridge(a11y::IAccessibleWindow* window) {
  static std::once_flag started;
  a11y::IAccessibleBridge* bridge = nullptr;
  // One window of the process is on the bus: ATK has a single root.
  std::call_once(started, [&] { bridge = new a11y::Bridge(window); });
  return bridge;
}
