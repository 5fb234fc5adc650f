/*
 * Turns one source of leaked hashes or passwords into digests of a single kind and hands each to a
 * HashSink. ReadHashSource picks the route: standard input and plain files go through
 * ListReader::Read, a directory through ReadRangeFolder, which calls ReadRange for one file after
 * another. LineReader sits below both and cuts the descriptor's bytes into lines, while ListReader
 * decides what a line means. The caller's SourceTally is shared by the two: LineReader adds bytes,
 * ListReader adds entries. Lines that cannot be used are counted as they pass and reported on
 * stderr at the end.
 */
#include "store/hash_sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "store/mapped_file.h"
#include "store/password_hashes.h"
#include "store/range_answer.h"
#include "store/text_leak_list.h"

namespace checkpass::server {

namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;
constexpr std::string_view kUtf8ByteOrderMark = "\xef\xbb\xbf";

// Lines of a file descriptor, read in large pieces; a line may be of any length.
class LineReader {
 public:
  // The descriptor is borrowed: the caller keeps it open while lines are read and closes it
  // afterwards.
  LineReader(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    buffer_.resize(kReadBytes);
  }

  // The next line without its LF or CR LF; false at the end.
  bool Next(std::string_view& line, SourceTally& tally) {
    for (;;) {
      // Taken afresh on each turn, because Fill moves the bytes to the front of the buffer and may
      // reallocate it. The line handed out is a view into the same buffer, so it holds only until
      // the next call.
      const std::string_view rest(buffer_.data() + start_, end_ - start_);
      const std::size_t newline = rest.find('\n');
      if (newline != std::string_view::npos) {
        line = rest.substr(0, newline);
        start_ += newline + 1;
        return Finish(line);
      }
      // The last line may lack an LF. It is given once, and moving start_ to end_ makes the next
      // call find nothing and return false. A source that ends in LF gives no extra empty line.
      if (eof_) {
        if (rest.empty()) return false;
        line = rest;
        start_ = end_;
        return Finish(line);
      }
      Fill(tally);
    }
  }

  // The bytes read but not yet taken as lines (to tell a file's form from its head).
  std::string_view Head(SourceTally& tally) {
    while (!eof_ && end_ - start_ < 4096) Fill(tally);
    // Nothing is consumed here, so Next still starts at the first line. The view is valid until
    // the next Fill.
    return {buffer_.data() + start_, end_ - start_};
  }

 private:
  // Returns true so that Next can pass the result straight on. The byte order mark is looked for
  // on the first line only; elsewhere the same bytes are part of the text.
  bool Finish(std::string_view& line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (first_) {
      first_ = false;
      if (line.starts_with(kUtf8ByteOrderMark)) line.remove_prefix(kUtf8ByteOrderMark.size());
    }
    return true;
  }

  void Fill(SourceTally& tally) {
    // Moves the unfinished line to the front, so the whole buffer behind it is free for the read.
    if (start_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
    }
    // With start_ now 0, a full buffer means one line fills it all, so 1 MiB becomes 2 MiB.
    // Without the growth, read would be asked for 0 bytes, return 0 and be taken for the end of
    // the file.
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a very long line
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    // Nothing has changed when a signal interrupts the read; both callers loop and come back here.
    if (got < 0 && errno == EINTR) return;
    if (got < 0) throw FileError("cannot read " + name_ + ": " + std::strerror(errno));
    if (got == 0) eof_ = true;
    end_ += static_cast<std::size_t>(got);
    tally.bytes += static_cast<std::uint64_t>(got);
  }

  int fd_;
  std::string name_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool first_ = true;
};

// The other kind whose hashes have this many digits, to name in a refusal.
std::string_view KindOfDigits(std::size_t digits, DigestKind building) {
  // The caller has already ruled out the length of the kind being built. MD5 and NTLM hashes both
  // have 32 digits, so neither can be told from the other and no refusal is made between them.
  if (digits == DigestHexDigits(DigestKind::kSha1)) return "sha1";
  if (building == DigestKind::kSha1 && digits == DigestHexDigits(DigestKind::kMd5)) {
    return "md5 or ntlm";
  }
  return {};
}

// Reads lines, gives their hashes to the sink and says once at the end what was skipped.
class ListReader {
 public:
  ListReader(DigestKind kind, HashSink& sink, const LoadControl& control, SourceTally& tally,
             std::string name, ListRule rule = ListRule::kIndexSource)
      : kind_(kind),
        sink_(sink),
        control_(control),
        tally_(tally),
        name_(std::move(name)),
        rule_(rule) {}
  ~ListReader() = default;
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // The form is chosen once from the head and then kept: in a hash list a stray password is a bad
  // line, not a password to hash.
  void Read(LineReader& lines) {
    const std::string_view head = lines.Head(tally_);
    if (LooksLikeUtf16(head)) {
      throw FileError("cannot read " + name_ +
                      ": it is UTF-16 text; convert it to UTF-8 first (iconv -f UTF-16 -t UTF-8)");
    }
    // The head still carries the byte order mark, since LineReader drops it only when the first
    // line is taken.
    std::string_view first_head = head;
    if (first_head.starts_with(kUtf8ByteOrderMark)) first_head.remove_prefix(3);
    if (rule_ == ListRule::kTextList) {
      hashes_ = StartsAsSha1HashList(first_head);
      // A SHA-1 list has nothing to give another kind, so the rest of it is left unread and no
      // warning is printed.
      if (hashes_ && kind_ != DigestKind::kSha1) return;
    } else {
      // A head with no entry in it counts as a password list. IsHashList throws when the first
      // entry has another kind's length.
      const auto first = FirstEntryLine(first_head);
      hashes_ = first && IsHashList(*first);
    }
    std::string_view line;
    std::uint64_t lines_read = 0;
    while (lines.Next(line, tally_)) {
      // Blank and comment lines count here too, so progress and stop requests are served even in a
      // long stretch without entries.
      if (++lines_read % 65536 == 0) Report();
      if (line.empty() || line.starts_with(kCommentPrefix)) continue;
      if (hashes_) {
        AddHashLine(line);
      } else {
        AddPassword(line);
      }
    }
    Report();
    Warn();
  }

  // A folder's range file: SUFFIX:COUNT lines under prefix.
  void ReadRange(LineReader& lines, std::uint32_t prefix) {
    // For SHA-1 this is 40 - 5 = 35 digits, for MD5 and NTLM 32 - 5 = 27.
    const std::size_t suffix_digits = DigestHexDigits(kind_) - kRangePrefixDigits;
    full_ = RangePrefixText(prefix);
    std::string_view line;
    while (lines.Next(line, tally_)) {
      if (line.empty()) continue;
      const auto parsed = ParseHashLine(line);
      if (!parsed || parsed->hash.size() != suffix_digits) {
        // A wrong length refuses the source only while no hash has been accepted; later it is just
        // one more bad line. Building MD5, a first suffix of 35 digits makes 40 with the prefix,
        // so the file is named as SHA-1.
        if (parsed && tally_.entries == 0 && !named_kind_checked_ &&
            !KindOfDigits(parsed->hash.size() + kRangePrefixDigits, kind_).empty()) {
          RefuseRangeOfOtherKind(parsed->hash.size());
        }
        ++bad_;
        continue;
      }
      named_kind_checked_ = true;
      // Only the part after the prefix is replaced, so one string serves the whole file.
      full_.replace(kRangePrefixDigits, std::string::npos, parsed->hash);
      AddHash(full_, parsed->count);
    }
  }

  // The stop check runs even when nobody asked for progress; it ends a load by throwing out of the
  // reading loop.
  void Report() const {
    if (control_.progress != nullptr) {
      control_.progress->Update(tally_.bytes, tally_.entries, "hashes read");
    }
    control_.CheckStop();
  }

  // Called once for a source, after the last line, so a folder gets one warning for all its files.
  // The kind's name is printed with an explicit length because a string_view need not end in a
  // zero byte.
  void Warn() const {
    const std::string_view kind = DigestKindName(kind_);
    if (bad_ > 0) {
      std::fprintf(stderr,
                   "checkpass-server: warning: %s: skipped %llu lines that are not %.*s "
                   "HASH or HASH:COUNT lines\n",
                   name_.c_str(), static_cast<unsigned long long>(bad_),
                   static_cast<int>(kind.size()), kind.data());
    }
    if (not_utf8_ > 0) {
      std::fprintf(stderr,
                   "checkpass-server: warning: %s: skipped %llu passwords that are not UTF-8 "
                   "text, which have no NTLM hash\n",
                   name_.c_str(), static_cast<unsigned long long>(not_utf8_));
    }
  }

 private:
  // Three outcomes: true for a hash of the right length, false for text to be read as passwords,
  // and SourceError for another kind's length. Building SHA-1, a first entry of 32 digits is
  // refused with a hint at md5 or ntlm; a hexadecimal word of 10 digits just makes it a password
  // list.
  bool IsHashList(std::string_view first) const {
    const auto parsed = ParseHashLine(first);
    if (!parsed) return false;
    const std::size_t digits = parsed->hash.size();
    if (digits == DigestHexDigits(kind_)) return true;
    const std::string_view other = KindOfDigits(digits, kind_);
    if (!other.empty()) {
      throw SourceError(name_ + " holds " + std::to_string(digits) + "-digit hashes (" +
                        std::string(other) + "), not " + std::string(DigestKindName(kind_)) +
                        " ones: build it with --mode " +
                        std::string(other == "sha1" ? "sha1" : "md5 or --mode ntlm"));
    }
    return false;
  }

  [[noreturn]] void RefuseRangeOfOtherKind(std::size_t digits) const {
    const std::string other = digits + kRangePrefixDigits == DigestHexDigits(DigestKind::kSha1)
                                  ? "sha1"
                                  : "md5 or --mode ntlm";
    throw SourceError(name_ + " holds " + std::to_string(digits) + "-digit suffixes, not " +
                      std::string(DigestKindName(kind_)) + " ones: build it with --mode " + other);
  }

  void AddHashLine(std::string_view line) {
    const auto parsed = ParseHashLine(line);
    if (!parsed || parsed->hash.size() != DigestHexDigits(kind_)) {
      ++bad_;
      return;
    }
    AddHash(parsed->hash, parsed->count);
  }

  // Takes a full-length hash, from a list line or joined from prefix and suffix. A count of 0 is
  // neither an entry nor a bad line.
  void AddHash(std::string_view hex, std::uint32_t count) {
    const auto digest = ParseKindDigest(kind_, hex);
    if (!digest) {
      ++bad_;
      return;
    }
    if (count == 0) return;  // count 0 lists nothing
    sink_.Add(*digest, count);
    ++tally_.entries;
  }

  void AddPassword(std::string_view line) {
    // A 32-digit digest line of a text list is an MD5 digest, with or without a count.
    if (const auto parsed = ParseHashLine(line);
        parsed && parsed->hash.size() == DigestHexDigits(DigestKind::kMd5) &&
        (line.size() == parsed->hash.size() || line[parsed->hash.size()] == ':')) {
      // For the other kinds the line is dropped without being counted as skipped: the password
      // behind the digest is not known, and hashing the digest's text would list a password nobody
      // used.
      if (kind_ == DigestKind::kMd5) AddHash(parsed->hash, parsed->count);
      return;
    }
    const auto digest = hasher_.Hash(kind_, line);
    if (!digest) {
      ++not_utf8_;
      return;
    }
    // A password list has no counts, so each line stands for one use; repeated lines are passed on
    // as they come.
    sink_.Add(*digest, 1);
    ++tally_.entries;
  }

  DigestKind kind_;
  HashSink& sink_;
  const LoadControl& control_;
  SourceTally& tally_;
  std::string name_;
  ListRule rule_;
  PasswordHasher hasher_;
  std::string full_;  // a range's prefix and the suffix of the line being read
  bool hashes_ = false;
  bool named_kind_checked_ = false;
  // Both totals run on across all range files of a folder, since one reader serves them all.
  std::uint64_t bad_ = 0;
  std::uint64_t not_utf8_ = 0;
};

// A descriptor closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    // Descriptors 0 to 2 are the standard streams and stay open.
    if (fd_ > 2) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The prefixes of the folder's range files, in order: names of five upper-case
// hexadecimal digits and ".txt" (a folder of a million files is listed once rather than
// asked for each name).
std::vector<std::uint32_t> RangeFilesOf(const std::string& folder) {
  std::vector<std::uint32_t> prefixes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // Five digits and the four characters of ".txt" make nine; the length test drops other names
    // before any parsing.
    if (name.size() != kRangePrefixDigits + 4 || !name.ends_with(".txt")) continue;
    const std::string_view digits = std::string_view(name).substr(0, kRangePrefixDigits);
    const auto prefix = ParseRangePrefix(digits);
    // The number must turn back into the same text, because ReadRangeFolder rebuilds the path from
    // it. A name such as 0000a.txt would otherwise lead to 0000A.txt, which may not exist.
    if (prefix && RangePrefixText(*prefix) == digits) prefixes.push_back(*prefix);
  }
  if (error) throw FileError("cannot read " + folder + ": " + error.message());
  // A directory is listed in no fixed order. Sorting makes the ranges ascend, which lets a sorter
  // take the hashes without buffering.
  std::sort(prefixes.begin(), prefixes.end());
  return prefixes;
}

void ReadRangeFolder(const std::string& folder, DigestKind kind, HashSink& sink,
                     const LoadControl& control, SourceTally& tally) {
  const std::vector<std::uint32_t> prefixes = RangeFilesOf(folder);
  if (prefixes.empty()) {
    throw SourceError(folder +
                      " holds no range files (XXXXX.txt, five upper-case hexadecimal "
                      "digits)");
  }
  // One reader for the whole folder keeps the skip counts and the check for another kind going
  // from file to file.
  ListReader reader(kind, sink, control, tally, folder);
  std::uint64_t files = 0;
  for (const std::uint32_t prefix : prefixes) {
    const std::string path = folder + "/" + RangePrefixText(prefix) + ".txt";
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the fstat below
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw FileError("cannot read " + path + ": " + std::strerror(errno));
    const OpenFile file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      throw FileError("cannot read " + path + ": not a regular file");
    }
    LineReader lines(fd, path);
    reader.ReadRange(lines, prefix);
    // ReadRange does not report by itself, so progress and stop requests are handled here, between
    // files.
    if (++files % 1024 == 0) reader.Report();
  }
  reader.Warn();
}

}  // namespace

// The tally is added to, not reset, so one tally can run over several sources.
void ReadHashSource(const std::string& source, DigestKind kind, HashSink& sink,
                    const LoadControl& control, SourceTally& tally, ListRule rule) {
  if (source == "-") {
    LineReader lines(STDIN_FILENO, "standard input");
    ListReader(kind, sink, control, tally, "standard input", rule).Read(lines);
    return;
  }
  std::error_code error;
  // An error here only means "not a directory"; a missing path falls through to open, whose errno
  // gives the message.
  if (std::filesystem::is_directory(source, error)) {
    ReadRangeFolder(source, kind, sink, control, tally);
    return;
  }
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError("cannot read " + source + ": " + std::strerror(errno));
  const OpenFile file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    throw FileError("cannot read " + source + ": not a regular file (give - to read a pipe)");
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  LineReader lines(fd, source);
  ListReader(kind, sink, control, tally, source, rule).Read(lines);
}

}  // namespace checkpass::server
