// Chooses the display backend once per process.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "backend/backend.h"
#include "backend/x11/create_x11.h"

namespace platform::backend {
namespace {

// Holds the one display backend the process uses, opened on first need. Select fixes it by name,
// while Current falls back to the environment; whichever runs first settles the choice, and later
// calls neither change it nor try to open it again. Both work on the single Choice while holding
// its mutex, so opening a backend must not call back into either of them.
struct Choice {
  std::mutex mutex;
  std::string name;  // empty until chosen
  std::unique_ptr<Backend> backend;
  bool failure_reported = false;
};

Choice& TheChoice() {
  static Choice choice;
  return choice;
}

std::unique_ptr<Backend> Open(const std::string& name) {
  if (name == "headless") return CreateHeadless();
  if (name == "x11") return CreateX11();
  return nullptr;
}

}  // namespace

bool Select(const std::string& name) {
  Choice& choice = TheChoice();
  std::lock_guard<std::mutex> lock(choice.mutex);
  if (!choice.name.empty()) return choice.name == name;
  if (name != "headless" && name != "x11") return false;
  choice.name = name;
  // A backend that fails to open leaves null here and the result is still true; Current then
  // returns null and prints the reason once.
  choice.backend = Open(name);
  return true;
}

Backend* Current() {
  Choice& choice = TheChoice();
  std::lock_guard<std::mutex> lock(choice.mutex);
  if (choice.name.empty()) {
    const char* env = std::getenv("CHECKPASS_BACKEND");
    choice.name = env && *env ? env : "x11";
    choice.backend = Open(choice.name);
  }
  if (!choice.backend && !choice.failure_reported) {
    choice.failure_reported = true;
    if (choice.name == "x11")
      std::fprintf(stderr, "checkpass: no display (the x11 backend is unavailable)\n");
    else
      std::fprintf(stderr, "checkpass: unknown backend \"%s\"\n", choice.name.c_str());
  }
  return choice.backend.get();
}

}  // namespace platform::backend
