// Progress of a long task on one line of stderr, redrawn at most a few times a second:
// what it is doing, how far it is, the rate and the time left. Silent when stderr is not a
// terminal, so that logs and pipes get no control characters.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace checkpass::server {

class ProgressReport {
 public:
  // Reports to out when enabled.
  ProgressReport(bool enabled, std::FILE* out);
  // Enabled when stderr is a terminal.
  static ProgressReport ForStderr();
  ~ProgressReport();
  ProgressReport(ProgressReport&&) = default;
  ProgressReport(const ProgressReport&) = delete;
  ProgressReport& operator=(const ProgressReport&) = delete;

  // A new phase: "reading the lists", with total units of work ("bytes", "ranges").
  void Begin(std::string_view phase, std::uint64_t total);
  // done units of the phase are done, and count things of that name found so far
  // ("entries read"), whose rate is shown.
  void Update(std::uint64_t done, std::uint64_t count, std::string_view count_name);
  // Ends the line of the current phase, leaving its last state visible.
  void End();

  // 12345678 as "12,345,678".
  static std::string Grouped(std::uint64_t value);

 private:
  using Clock = std::chrono::steady_clock;

  void Draw(std::uint64_t done, std::uint64_t count, std::string_view count_name);

  bool enabled_;
  std::FILE* out_;
  std::string phase_;
  std::uint64_t total_ = 0;
  Clock::time_point started_;
  Clock::time_point drawn_;
  bool open_line_ = false;
};

}  // namespace checkpass::server
