// Mirrors the ranges of a service of the public range convention into a MirrorFolder:
// GET <base>/range/XXXXX?mode=<kind> for every prefix in the asked span, a few at a time
// over libcurl's multi interface, with If-None-Match from the kept tags so that a range
// that did not change costs a 304. An answer replaces its range's file only when it is a
// complete status-200 body (framed by Content-Length, a finished chunked body, or HTTP/2's
// own framing) of the kind's lines; anything else is tried again after a growing pause,
// then counted failed, and the old file stays.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "store/progress_report.h"
#include "tools/mirror_folder.h"
#include "tools/range_lines_check.h"

namespace checkpass::server {

struct SyncOptions {
  std::string base_url;  // http:// or https://, without a trailing slash
  MirrorKind kind = MirrorKind::kSha1;
  unsigned parallel = 8;  // transfers at once
  std::uint32_t first = 0;
  std::uint32_t last = kRangeCount - 1;
  unsigned retries = 3;                         // further tries of a range after its first
  std::chrono::milliseconds retry_delay{1000};  // before the first retry; doubled after
  std::string ca_file;                          // empty: the system's CA store
};

struct SyncSummary {
  std::uint64_t fetched = 0;    // files written
  std::uint64_t unchanged = 0;  // 304 answers
  std::uint64_t failed = 0;     // ranges that gave no usable answer after every try
  bool stopped = false;         // a stop signal ended the run early
};

// Throws MirrorError when a file cannot be written (what was synced before is kept, with
// its tags); stop ends the run early after saving the tags.
SyncSummary SyncRanges(MirrorFolder& folder, const SyncOptions& options,
                       const std::atomic<bool>* stop, ProgressReport* progress);

}  // namespace checkpass::server
