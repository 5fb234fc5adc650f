// Runs every registered check function and prints what departed and how many agreed. The
// same source runs here and under Wine; both print the same counts of checks and marks.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/oracle/oracle.h"

#ifndef _WIN32
#include "platform/headless.h"
#include "tests/support/test_environment.h"
#endif

namespace oracle {
namespace {

struct Entry {
  const char* name;
  void (*run)();
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

unsigned current_sides = 0;
const char* current_reason = nullptr;
const char* current_test = "";

struct Counts {
  int checks = 0;
  int agreeing = 0;         // marked for no side, passed here
  int marked_here = 0;      // marked for this side and failing here, as expected
  int marked_other = 0;     // marked for the other side only, passed here
  int marked_both = 0;      // marked for both sides, failing here
  int unexpected_fail = 0;  // not marked for this side, failed
  int unexpected_pass = 0;  // marked for this side, passed
} counts;

const char* SideName(unsigned side) {
  return side == kWine ? "Wine" : "here";
}

}  // namespace

int Register(const char* name, void (*run)()) {
  Entries().push_back(Entry{name, run});
  return static_cast<int>(Entries().size());
}

DepartureScope::DepartureScope(unsigned sides, const char* reason)
    : saved_sides_(current_sides), saved_reason_(current_reason) {
  current_sides = sides;
  current_reason = reason;
}

DepartureScope::~DepartureScope() {
  current_sides = saved_sides_;
  current_reason = saved_reason_;
}

void Record(bool ok, const char* what, const char* file, int line, const std::string& detail) {
  ++counts.checks;
  const char* base = std::strrchr(file, '/');
  base = base ? base + 1 : file;
  const bool marked_here = (current_sides & kThisSide) != 0;
  const bool marked_other = (current_sides & ~static_cast<unsigned>(kThisSide)) != 0;
  if (marked_here && !ok) {
    if (marked_other)
      ++counts.marked_both;
    else
      ++counts.marked_here;
    std::printf("departure %s:%d %s (%s): %s %s\n", base, line, current_test, current_reason, what,
                detail.c_str());
    return;
  }
  if (marked_here && ok) {
    ++counts.unexpected_pass;
    std::printf("FIXED? %s:%d %s: %s passes %s although marked (%s)\n", base, line, current_test,
                what, SideName(kThisSide), current_reason);
    return;
  }
  if (!ok) {
    ++counts.unexpected_fail;
    std::printf("FAILED %s:%d %s: %s %s\n", base, line, current_test, what, detail.c_str());
    return;
  }
  if (marked_other)
    ++counts.marked_other;
  else
    ++counts.agreeing;
}

}  // namespace oracle

int main() {
#ifndef _WIN32
  testsupport::IsolateTestEnvironment();
  platform::headless::Use();
#endif
  using oracle::counts;
  for (const auto& entry : oracle::Entries()) {
    oracle::current_test = entry.name;
    entry.run();
  }
  const int marked = counts.marked_here + counts.marked_other + counts.marked_both;
  std::printf(
      "oracle (%s): %d checks run on both sides; %d agree; %d marked departures "
      "(%d of this side, %d of the other, %d of both)\n",
      oracle::SideName(oracle::kThisSide), counts.checks, counts.agreeing, marked,
      counts.marked_here, counts.marked_other, counts.marked_both);
  const int failed = counts.unexpected_fail + counts.unexpected_pass;
  std::printf("%d passed, %d failed\n", counts.checks - failed, failed);
  return failed == 0 ? 0 : 1;
}
