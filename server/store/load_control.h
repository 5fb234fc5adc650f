// What a long load (reading big lists, sorting, writing an index or a range tree) is given
// by its caller: a flag that ends it early, and a report of its progress.
#pragma once

#include <atomic>
#include <stdexcept>

#include "store/progress_report.h"

namespace checkpass::server {

// A load ended early because a stop signal arrived.
class LoadStopped : public std::runtime_error {
 public:
  LoadStopped() : std::runtime_error("stopped") {}
};

struct LoadControl {
  const std::atomic<bool>* stop = nullptr;  // none: cannot be stopped
  ProgressReport* progress = nullptr;       // none: silent

  // Throws LoadStopped once stop is set.
  void CheckStop() const {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw LoadStopped();
  }
};

}  // namespace checkpass::server
