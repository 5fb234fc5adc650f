// The static export of the range answers: one file a non-empty range, equal to the
// service's unpadded answer (or padded to one common length), written beside the target
// and renamed into place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "store/leak_index.h"
#include "store/leak_sources.h"
#include "store/mapped_read_guard.h"
#include "store/range_answer.h"
#include "tools/range_export.h"
#include "http/request_handler.h"
#include "test_support.h"

namespace checkpass::server {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileText;

// Nothing but the target itself (when it exists) in the folder: no partial tree beside it.
void ExpectNothingBeside(const fs::path& parent, const std::string& keep) {
  for (const auto& entry : fs::directory_iterator(parent)) {
    EXPECT_EQ(entry.path().filename().string(), keep) << entry.path();
  }
}

class RangeExportTest : public ::testing::Test {
 protected:
  RangeExportTest() {
    std::mt19937_64 random(3);
    std::string list = "password\nletmein\n";
    // A crowded range, and many spread digests with counts.
    for (int i = 0; i < 50; ++i) {
      char digest[40];
      std::snprintf(digest, sizeof digest, "C0FFE%027llx",
                    static_cast<unsigned long long>(random()));
      list += std::string(digest, 32) + "\n";
    }
    for (int i = 0; i < 3000; ++i) {
      char digest[40];
      std::snprintf(digest, sizeof digest, "%016llx%016llx:%d",
                    static_cast<unsigned long long>(random()),
                    static_cast<unsigned long long>(random()), 1 + i % 7);
      list += std::string(digest) + "\n";
    }
    LeakSet leaks;
    leaks.Add(ReadTextLeakLists({folder_.WriteFile("leaks.lst", list)}));
    store_.Replace(std::make_shared<const LeakSet>(std::move(leaks)));
    root_ = folder_.path() / "site";
    fs::create_directory(root_);
  }

  testing::TemporaryFolder folder_;
  LeakStore store_{LeakSet()};
  fs::path root_;
};

TEST_F(RangeExportTest, EveryNonEmptyRangeIsAFileWithTheUnpaddedAnswer) {
  const fs::path tree = root_ / "ranges";
  const ExportSummary summary = ExportRanges(*store_.Current(), tree.string());

  const RequestHandler handler(store_, {});
  const HeaderList no_headers;
  std::uint64_t files = 0;
  std::uint64_t lines = 0;
  for (const auto& entry : fs::directory_iterator(tree / "range")) {
    ASSERT_TRUE(entry.is_regular_file()) << entry.path();
    const std::string name = entry.path().filename().string();
    ASSERT_TRUE(ParseRangePrefix(name).has_value()) << name;
    EXPECT_EQ(RangePrefixText(*ParseRangePrefix(name)), name);  // upper case
    const std::string text = ReadFileText(entry.path());
    const ServiceReply answer = handler.Handle({"GET", "/range/" + name, no_headers}, "");
    ASSERT_EQ(text, answer.body) << name;
    ASSERT_FALSE(text.empty()) << name;
    ++files;
    lines += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  }
  EXPECT_EQ(files, summary.ranges);
  EXPECT_EQ(lines, summary.digests);
  EXPECT_EQ(summary.digests, store_.Current()->size());
  EXPECT_EQ(ReadFileText(tree / "range" / "C0FFE").size(), 50u * 31);
  // Only the MD5 tree and the default link to it, readable by a web server's user.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree), fs::directory_iterator()), 2);
  EXPECT_EQ(fs::read_symlink(tree / "range"), fs::path("md5/range"));
  EXPECT_NE(fs::status(tree).permissions() & fs::perms::others_exec, fs::perms::none);
  ExpectNothingBeside(root_, "ranges");
}

// Padded, every file and the empty range's file have one length, and each file holds the
// unpadded answer's lines among count-0 padding in suffix order.
TEST_F(RangeExportTest, APaddedTreeHasOneLengthForEveryRange) {
  const fs::path tree = root_ / "ranges";
  const ExportSummary summary = ExportRanges(*store_.Current(), tree.string(), {}, true);
  EXPECT_EQ(summary.padded_length, 50u * 31 + 2 * 31) << "the longest range plus two lines";

  const RequestHandler handler(store_, {});
  const HeaderList no_headers;
  std::uint64_t files = 0;
  std::uint64_t listed_lines = 0;
  const auto listed_of = [](const std::string& text) {
    std::string listed;
    std::size_t start = 0;
    std::string previous;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start) + 2;
      const std::string line = text.substr(start, end - start);
      EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF"), 27u) << line;
      EXPECT_LE(line.size(), 27u + 1 + 20 + 2) << line;
      EXPECT_LT(previous, line) << "lines out of suffix order";
      previous = line;
      if (line.find_first_not_of('0', 28) != line.size() - 2) listed += line;  // count > 0
      start = end;
    }
    return listed;
  };
  for (const auto& entry : fs::directory_iterator(tree / "range")) {
    const std::string name = entry.path().filename().string();
    const std::string text = ReadFileText(entry.path());
    ASSERT_EQ(text.size(), summary.padded_length) << name;
    const ServiceReply answer = handler.Handle({"GET", "/range/" + name, no_headers}, "");
    ASSERT_EQ(listed_of(text), answer.body) << name;
    ++files;
    listed_lines +=
        static_cast<std::uint64_t>(std::count(answer.body.begin(), answer.body.end(), '\n'));
  }
  EXPECT_EQ(files, summary.ranges);
  EXPECT_EQ(listed_lines, summary.digests);
  const std::string empty = ReadFileText(tree / kPaddedEmptyRangeFile);
  EXPECT_EQ(empty.size(), summary.padded_length);
  EXPECT_EQ(listed_of(empty), "");
  ExpectNothingBeside(root_, "ranges");
}

TEST_F(RangeExportTest, AnEmptyFolderIsReplacedAndANameWithASlashIsTheFolder) {
  const fs::path tree = root_ / "ranges";
  fs::create_directory(tree);
  EXPECT_GT(ExportRanges(*store_.Current(), tree.string() + "/").ranges, 0u);
  EXPECT_TRUE(fs::exists(tree / "range" / "C0FFE"));
  ExpectNothingBeside(root_, "ranges");
  // An empty list gives an empty range folder: every range is empty.
  const fs::path empty = root_ / "empty";
  EXPECT_EQ(ExportRanges(LeakSet(), empty.string()).ranges, 0u);
  EXPECT_TRUE(fs::is_empty(empty / "range"));
}

TEST_F(RangeExportTest, RefusesAFolderWithFilesAndAnythingButAFolder) {
  const fs::path used = root_ / "used";
  fs::create_directory(used);
  std::ofstream(used / "index.html") << "mine";
  const fs::path file = root_ / "file";
  std::ofstream(file) << "mine";
  fs::create_directory_symlink(used, root_ / "link");
  const std::pair<fs::path, std::string> cases[] = {
      {used, "not empty"},
      {file, "not a folder"},
      {root_ / "link", "not a folder"},
      {root_ / "missing" / "ranges", "beside"},
  };
  for (const auto& [target, reason] : cases) {
    try {
      ExportRanges(*store_.Current(), target.string());
      ADD_FAILURE() << "exported into " << target;
    } catch (const ExportError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(target.string()), std::string::npos) << message;
      EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
  }
  // What was there is untouched, and nothing was left beside it.
  EXPECT_EQ(ReadFileText(used / "index.html"), "mine");
  EXPECT_EQ(ReadFileText(file), "mine");
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos);
  }
}

// An index cut short while it is exported (cp over it) fails the export, which leaves
// nothing, instead of ending the process with SIGBUS and a partial tree beside the target.
TEST_F(RangeExportTest, AnIndexCutShortDuringTheExportFailsItCleanly) {
  InstallMappedReadGuard();
  const std::string index = (folder_.path() / "leaks.idx").string();
  WriteLeakIndex(index, ReadTextLeakLists({(folder_.path() / "leaks.lst").string()}));
  LeakSet leaks;
  leaks.Add(LoadLeakIndex(index));
  fs::resize_file(index, 64);
  const fs::path target = root_ / "ranges";
  try {
    ExportRanges(leaks, target.string());
    ADD_FAILURE() << "exported a cut index";
  } catch (const ExportError& error) {
    EXPECT_NE(std::string(error.what()).find("changed in place"), std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(fs::is_empty(root_));
}

}  // namespace
}  // namespace checkpass::server
