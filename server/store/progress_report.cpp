/*
 * Keeps one status line per phase, rewritten in place. Begin closes a line still open and restarts
 * the clock, Update drops calls that come too soon, and Draw composes the text and marks the line
 * open. End writes its newline only after something was drawn, so calling it again prints nothing.
 */
#include "store/progress_report.h"

#include <unistd.h>

#include <cmath>

namespace checkpass::server {

namespace {

constexpr auto kRedrawPeriod = std::chrono::milliseconds(200);

std::string Duration(double seconds) {
  // Rounded before the split, so 59.6 seconds reads "1 min 0 s" and not "60 s".
  const auto whole = static_cast<unsigned long long>(std::llround(seconds));
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

}  // namespace

ProgressReport::ProgressReport(bool enabled, std::FILE* out) : enabled_(enabled), out_(out) {}

ProgressReport ProgressReport::ForStderr() {
  return ProgressReport(::isatty(STDERR_FILENO) == 1, stderr);
}

ProgressReport::~ProgressReport() {
  End();
}

std::string ProgressReport::Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so an insertion never shifts a position still to come: 1234567 becomes
  // 1234,567, then 1,234,567.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

void ProgressReport::Begin(std::string_view phase, std::uint64_t total) {
  End();
  phase_ = phase;
  total_ = total;
  started_ = Clock::now();
  drawn_ = {};
}

void ProgressReport::Update(std::uint64_t done, std::uint64_t count, std::string_view count_name) {
  if (!enabled_) return;
  const auto now = Clock::now();
  // The update that reaches the total skips the wait, so the finished state is shown.
  if (now - drawn_ < kRedrawPeriod && done < total_) return;
  drawn_ = now;
  Draw(done, count, count_name);
}

void ProgressReport::Draw(std::uint64_t done, std::uint64_t count, std::string_view count_name) {
  const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
  std::string line = "\rcheckpass-server: " + phase_;
  if (total_ > 0) {
    line += " " + std::to_string(done * 100 / total_) + "%";
  }
  if (!count_name.empty()) {
    line += ", " + Grouped(count) + " " + std::string(count_name);
    if (elapsed > 0.5) {
      line +=
          " (" + Grouped(static_cast<std::uint64_t>(static_cast<double>(count) / elapsed)) + "/s)";
    }
  }
  // Assumes a steady pace: 25 of 100 units in 10 s leaves 10 * 75 / 25 = 30 s. The bounds on done
  // prevent a division by zero and an unsigned wrap in total_ - done.
  if (elapsed > 0.5 && done > 0 && done < total_) {
    line += ", about " +
            Duration(elapsed * static_cast<double>(total_ - done) / static_cast<double>(done)) +
            " left";
  }
  line += "\033[K";  // clear what a longer earlier line left
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  open_line_ = true;
}

void ProgressReport::End() {
  if (!enabled_ || !open_line_) return;
  std::fputs("\n", out_);
  std::fflush(out_);
  open_line_ = false;
}

}  // namespace checkpass::server
