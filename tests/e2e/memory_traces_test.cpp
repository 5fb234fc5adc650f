// What a query leaves behind in memory: a password typed, asked about in the range
// exchange and then deleted from the box leaves no copy of itself (UTF-16, UTF-8, ANSI) or
// of its digest (text in either case, UTF-16 or 8-bit, or the 16 bytes) anywhere in the
// process's writable memory, read through /proc/self/maps and /proc/self/mem. The patterns
// and the scan's buffer live in mappings of their own, which the scan skips.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "query_worker.h"
#include "scenario_dialog.h"
#include "tests/support/loopback_http_server.h"

namespace {

using scenario::ScenarioDlg;
namespace headless = platform::headless;

// The password, its MD5 digest; both only in read-only memory.
constexpr char kPassword[] = "quietly purple lanterns drift home";
constexpr char kDigest[] = "b77a0069c456e5d378a0a2ce6724d028";

// A mapping of its own, outside whatever the scan looks at.
class PrivatePages {
 public:
  explicit PrivatePages(std::size_t size) : size_(size) {
    data_ = static_cast<unsigned char*>(
        ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~PrivatePages() { ::munmap(data_, size_); }
  PrivatePages(const PrivatePages&) = delete;
  PrivatePages& operator=(const PrivatePages&) = delete;
  unsigned char* data() const { return data_; }
  std::uintptr_t start() const { return reinterpret_cast<std::uintptr_t>(data_); }
  std::uintptr_t end() const { return start() + size_; }

 private:
  std::size_t size_;
  unsigned char* data_;
};

struct Pattern {
  const char* what;
  const unsigned char* bytes;
  std::size_t length;
};

// The forms searched for, written into the pattern pages.
std::vector<Pattern> WritePatterns(unsigned char* at) {
  std::vector<Pattern> patterns;
  const auto add = [&](const char* what, const auto& fill) {
    unsigned char* start = at;
    fill(at);
    patterns.push_back({what, start, static_cast<std::size_t>(at - start)});
  };
  const auto ascii = [](const char* text, bool upper, bool wide) {
    return [=](unsigned char*& out) {
      for (const char* c = text; *c; ++c) {
        char value = *c;
        if (upper && value >= 'a' && value <= 'f') value = static_cast<char>(value - 32);
        *out++ = static_cast<unsigned char>(value);
        if (wide) *out++ = 0;
      }
    };
  };
  add("the password (UTF-8 and ANSI)", ascii(kPassword, false, false));
  add("the password (UTF-16)", ascii(kPassword, false, true));
  // A copy whose first characters were overwritten by a shorter text is still a copy.
  add("the password but its first four (UTF-8 and ANSI)", ascii(kPassword + 4, false, false));
  add("the password but its first four (UTF-16)", ascii(kPassword + 4, false, true));
  add("the digest", ascii(kDigest, false, false));
  add("the digest in upper case", ascii(kDigest, true, false));
  add("the digest (UTF-16)", ascii(kDigest, false, true));
  add("the digest but its first four", ascii(kDigest + 4, false, false));
  add("the digest but its first four (UTF-16)", ascii(kDigest + 4, false, true));
  add("the digest in upper case (UTF-16)", ascii(kDigest, true, true));
  add("the digest's 16 bytes", [](unsigned char*& out) {
    for (std::size_t i = 0; i < 16; ++i) {
      const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
      *out++ = static_cast<unsigned char>(nibble(kDigest[2 * i]) << 4 | nibble(kDigest[2 * i + 1]));
    }
  });
  return patterns;
}

// Appends where in [start, end) a pattern is found.
void ScanRange(int memory, std::uintptr_t start, std::uintptr_t end, const std::string& path,
               const std::vector<Pattern>& patterns, const PrivatePages& buffer,
               std::size_t buffer_size, std::vector<std::string>& found) {
  constexpr std::size_t kOverlap = 128;
  for (std::uintptr_t at = start; at < end;) {
    const std::size_t want = std::min<std::uintptr_t>(buffer_size, end - at);
    const ssize_t got = ::pread(memory, buffer.data(), want, static_cast<off_t>(at));
    if (got <= 0) break;
    for (const Pattern& pattern : patterns) {
      const unsigned char* seen = buffer.data();
      const unsigned char* stop = buffer.data() + got;
      while ((seen = static_cast<const unsigned char*>(::memmem(
                  seen, static_cast<std::size_t>(stop - seen), pattern.bytes, pattern.length))) !=
             nullptr) {
        std::ostringstream where;
        where << pattern.what << " at 0x" << std::hex << at + (seen - buffer.data()) << " in"
              << path;
        found.push_back(where.str());
        seen += pattern.length;
      }
    }
    if (static_cast<std::size_t>(got) < want) break;
    at += want > kOverlap && at + want < end ? want - kOverlap : want;
  }
}

// Every place of writable memory, outside the skipped pages, where a pattern is found.
std::vector<std::string> FindTraces(const std::vector<Pattern>& patterns,
                                    const PrivatePages& skip_one, const PrivatePages& buffer,
                                    std::size_t buffer_size) {
  std::vector<std::string> found;
  std::ifstream maps("/proc/self/maps");
  const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (memory < 0) return {"cannot open /proc/self/mem"};
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode, path;
    fields >> range >> permissions >> offset >> device >> inode;
    std::getline(fields, path);
    if (permissions.size() < 2 || permissions[1] != 'w') continue;
    if (path.find("[vvar") != std::string::npos || path.find("[vsyscall]") != std::string::npos)
      continue;
    const std::uintptr_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
    const std::uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
    // A sanitizer's shadow memory spans terabytes and holds no program data.
    constexpr std::uintptr_t kLargestHeap = std::uintptr_t{1} << 34;
    if (end - start > kLargestHeap) continue;
    // Neighbouring mappings may be merged into one line: the skipped pages are cut out.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> pieces{{start, end}};
    for (const PrivatePages* skipped : {&skip_one, &buffer}) {
      std::vector<std::pair<std::uintptr_t, std::uintptr_t>> kept;
      for (const auto& [from, to] : pieces) {
        if (skipped->end() <= from || skipped->start() >= to) {
          kept.emplace_back(from, to);
          continue;
        }
        if (from < skipped->start()) kept.emplace_back(from, skipped->start());
        if (skipped->end() < to) kept.emplace_back(skipped->end(), to);
      }
      pieces = kept;
    }
    for (const auto& [from, to] : pieces)
      ScanRange(memory, from, to, path, patterns, buffer, buffer_size, found);
  }
  ::close(memory);
  return found;
}

TEST(MemoryTraces, NoCopyOfThePasswordOrItsDigestOutlivesTheQuery) {
  scenario::LoadProgramResources();
  BkWinManager manager;
  testsupport::LoopbackHttpServer server(
      testsupport::Respond(200, "0000000000000000000000000AB:1\r\n"));
  setenv("CHECKPASS_SERVER", ("http://" + server.address()).c_str(), 1);

  constexpr std::size_t kPatternPages = 1 << 16;
  constexpr std::size_t kBuffer = 1 << 20;
  const PrivatePages pattern_pages(kPatternPages);
  const PrivatePages buffer(kBuffer);
  const std::vector<Pattern> patterns = WritePatterns(pattern_pages.data());

  ScenarioDlg dialog;
  std::vector<std::string> before_emptying, traces;
  std::u16string digest_shown;
  dialog.scenario = [&](ScenarioDlg& self) {
    self.ClickElement(kElementPasswordBox);
    ScenarioDlg::PressKeys(kPassword);
    ScenarioDlg::Pump();
    headless::KeyPress(VK_RETURN);
    ASSERT_TRUE(ScenarioDlg::PumpUntil([&] { return server.requests().size() >= 1; }));
    EXPECT_TRUE(self.WaitForQuery());
    ASSERT_TRUE(QueryWorker::WaitForThreads(std::chrono::seconds(10)));
    ScenarioDlg::Pump();
    // While the password is in the box, the scan finds it: the scan itself works.
    before_emptying = FindTraces(patterns, pattern_pages, buffer, kBuffer);
    // The user deletes it, character by character.
    for (std::size_t i = 0; i < std::strlen(kPassword); ++i) headless::KeyPress(VK_BACK);
    ScenarioDlg::Pump();
    WCHAR left[8] = {};
    ::GetWindowTextW(self.EditOf(kElementPasswordBox), left, 8);
    EXPECT_EQ(std::u16string(left), u"");
    traces = FindTraces(patterns, pattern_pages, buffer, kBuffer);
    self.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  dialog.DoModal();
  unsetenv("CHECKPASS_SERVER");
  ASSERT_TRUE(QueryWorker::WaitForThreads(std::chrono::seconds(10)));
  if (dialog.Binding().QueryObject())
    delete static_cast<ICloudScanEx*>(dialog.Binding().QueryObject());
  if (dialog.Binding().LibraryHandle()) dialog.Binding().UnloadAndDelete();

  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/range/B77A0?mode=md5");
  bool password_seen = false;
  for (const std::string& trace : before_emptying)
    password_seen = password_seen || trace.rfind("the password (UTF-16)", 0) == 0;
  EXPECT_TRUE(password_seen) << "the scan does not see the password in the box";
  std::string listed;
  for (const std::string& trace : traces) listed += "\n  " + trace;
  EXPECT_TRUE(traces.empty()) << traces.size() << " copies left:" << listed;
}

}  // namespace
