#include "command_line.h"

#include <charconv>

#include "tools/whole_number.h"

namespace checkpass::server {

namespace {

unsigned ParseCount(std::string_view option, std::string_view text, unsigned low, unsigned high) {
  if (const std::optional<unsigned> value = WholeNumberIn(text, low, high)) return *value;
  throw UsageError(std::string(option) + " wants a whole number from " + std::to_string(low) +
                   " to " + std::to_string(high) + ", not \"" + std::string(text) + "\"");
}

// Walks "--name VALUE" and "--name=VALUE" options.
class OptionReader {
 public:
  // Keeps only views, so the argument texts must outlive the reader.
  explicit OptionReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  // Moves to the next argument and splits a "--" word at its first equals sign: "--user=a=b"
  // becomes the name "--user" and the value "a=b". Other words stay whole, so a folder name may
  // contain an equals sign.
  bool Next() {
    if (position_ >= arguments_.size()) return false;
    current_ = arguments_[position_++];
    // Cleared for each argument, or an option without an inline value would be given the one
    // before it.
    has_inline_value_ = false;
    inline_value_ = {};
    if (current_.starts_with("--")) {
      if (const std::size_t equals = current_.find('='); equals != std::string_view::npos) {
        has_inline_value_ = true;
        inline_value_ = current_.substr(equals + 1);
        current_ = current_.substr(0, equals);
      }
    }
    return true;
  }
  std::string_view name() const { return current_; }
  bool has_inline_value() const { return has_inline_value_; }
  // Call this once per option, and only for options that take a value: without an inline value,
  // each call uses up the next argument. That argument is taken even if it starts with "--".
  // "--name=" gives an empty value and leaves the next argument alone.
  std::string_view Value() {
    if (has_inline_value_) return inline_value_;
    if (position_ >= arguments_.size()) throw UsageError(std::string(current_) + " needs a value");
    return arguments_[position_++];
  }

 private:
  std::span<const std::string_view> arguments_;
  std::size_t position_ = 0;
  std::string_view current_;
  bool has_inline_value_ = false;
  std::string_view inline_value_;
};

// A file name that must not be empty: an unset variable in a script ("--tls-cert=$CERT")
// would otherwise turn the option off without a word.
std::string FileValue(OptionReader& reader) {
  std::string value(reader.Value());
  if (value.empty())
    throw UsageError(std::string(reader.name()) + " wants a file, not an empty name");
  return value;
}

DigestKind ParseKind(std::string_view option, std::string_view text) {
  if (const auto kind = ParseDigestKind(text)) return *kind;
  throw UsageError(std::string(option) + " wants md5, sha1 or ntlm, not \"" + std::string(text) +
                   "\"");
}

// A size in bytes: a whole number with an optional K, M or G (powers of 1024).
std::uint64_t ParseSize(std::string_view option, std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  int shift = -1;
  if (unit.empty()) shift = 0;
  if (unit == "K" || unit == "k") shift = 10;
  if (unit == "M" || unit == "m") shift = 20;
  if (unit == "G" || unit == "g") shift = 30;
  constexpr std::uint64_t kLeast = std::uint64_t{64} << 20;
  if (text.empty() || error != std::errc() || shift < 0 || value > (std::uint64_t{1} << 50) ||
      (value << shift) < kLeast) {
    throw UsageError(std::string(option) + " wants a size of at least 64M (a number with K, M or " +
                     "G), not \"" + std::string(text) + "\"");
  }
  return value << shift;
}

Command ParseBuildIndex(std::span<const std::string_view> arguments) {
  BuildIndexCommand command;
  OptionReader reader(arguments);
  bool has_output = false;
  while (reader.Next()) {
    const std::string_view name = reader.name();
    if ((name == "--help" || name == "-h") && !reader.has_inline_value()) return HelpCommand{};
    if (name == "--mode") {
      command.kind = ParseKind(name, reader.Value());
    } else if (name == "--memory") {
      command.sort.memory_bytes = ParseSize(name, reader.Value());
    } else if (name == "--threads") {
      command.sort.threads = ParseCount(name, reader.Value(), 1, 256);
    } else if (name != "-" && name.starts_with("-")) {
      throw UsageError("unknown argument \"" + std::string(name) + "\" for index");
    } else if (!has_output) {
      if (name.empty() || name == "-") throw UsageError("index wants an output file first");
      command.output = name;
      has_output = true;
    } else {
      command.leak_lists.emplace_back(name);
    }
  }
  if (!has_output || command.leak_lists.empty()) {
    throw UsageError("index wants an output file and at least one source");
  }
  return command;
}

// --leaks and --index, which serving and exporting share; false for any other option.
bool ReadSourceOption(OptionReader& reader, std::vector<std::string>& leak_lists,
                      std::vector<std::string>& indexes) {
  if (reader.name() == "--leaks") {
    leak_lists.emplace_back(reader.Value());
  } else if (reader.name() == "--index") {
    indexes.emplace_back(reader.Value());
  } else {
    // No value has been read at this point, so the caller can go on to test the same option
    // against its own names.
    return false;
  }
  return true;
}

// With neither a list nor an index named, the default list.
void DefaultSources(std::vector<std::string>& leak_lists, const std::vector<std::string>& indexes) {
  // A single --index is enough to keep the default list out.
  if (leak_lists.empty() && indexes.empty()) leak_lists.emplace_back(kDefaultLeakList);
}

bool IsHelp(const OptionReader& reader) {
  // "--help=x" is not a request for help and ends up as an unknown argument.
  return (reader.name() == "--help" || reader.name() == "-h") && !reader.has_inline_value();
}

Command ParseExportRanges(std::span<const std::string_view> arguments) {
  ExportRangesCommand command;
  OptionReader reader(arguments);
  bool has_folder = false;
  while (reader.Next()) {
    if (IsHelp(reader)) return HelpCommand{};
    if (ReadSourceOption(reader, command.leak_lists, command.indexes)) continue;
    if (reader.name() == "--padded" && !reader.has_inline_value()) {
      command.padded = true;
      continue;
    }
    if (reader.name() == "--default-mode") {
      command.default_kind = ParseKind(reader.name(), reader.Value());
      continue;
    }
    if (reader.name().starts_with("-") || has_folder) {
      throw UsageError("unknown argument \"" + std::string(reader.name()) + "\" for export-ranges");
    }
    command.folder = reader.name();
    has_folder = !command.folder.empty();
    if (!has_folder) throw UsageError("export-ranges wants a folder, not an empty name");
  }
  if (!has_folder) throw UsageError("export-ranges wants the folder to write");
  DefaultSources(command.leak_lists, command.indexes);
  return command;
}

}  // namespace

Command ParseCommandLine(std::span<const std::string_view> arguments) {
  if (!arguments.empty() && arguments[0] == "index") return ParseBuildIndex(arguments.subspan(1));
  if (!arguments.empty() && arguments[0] == "export-ranges") {
    return ParseExportRanges(arguments.subspan(1));
  }
  ServeCommand command;
  OptionReader reader(arguments);
  while (reader.Next()) {
    const std::string_view name = reader.name();
    if (IsHelp(reader)) return HelpCommand{};
    if (name == "--version" && !reader.has_inline_value()) return VersionCommand{};
    if (ReadSourceOption(reader, command.leak_lists, command.indexes)) continue;
    if (name == "--listen") {
      const std::string_view text = reader.Value();
      const auto address = ParseListenAddress(text);
      if (!address) throw UsageError("--listen wants HOST:PORT, not \"" + std::string(text) + "\"");
      command.service.listen = *address;
    } else if (name == "--timeout") {
      command.service.timeout_seconds = ParseCount(name, reader.Value(), 1, 3600);
    } else if (name == "--header-timeout") {
      command.service.header_timeout_seconds = ParseCount(name, reader.Value(), 1, 3600);
    } else if (name == "--max-connections") {
      command.service.max_connections = ParseCount(name, reader.Value(), 1, 1000000);
    } else if (name == "--max-per-address") {
      command.service.max_connections_per_address = ParseCount(name, reader.Value(), 1, 1000000);
    } else if (name == "--user") {
      command.user = reader.Value();
      if (command.user.empty()) throw UsageError("--user wants a user name");
    } else if (name == "--threads") {
      command.service.threads = ParseCount(name, reader.Value(), 1, 256);
    } else if (name == "--max-age") {
      command.service.handler.max_age_seconds = ParseCount(name, reader.Value(), 0, 31536000);
    } else if (name == "--default-mode") {
      command.default_kind = ParseKind(name, reader.Value());
    } else if (name == "--tls-cert") {
      command.tls_certificate_file = FileValue(reader);
    } else if (name == "--tls-key") {
      command.tls_key_file = FileValue(reader);
    } else {
      throw UsageError("unknown argument \"" + std::string(name) + "\"");
    }
  }
  if (command.tls_certificate_file.empty() != command.tls_key_file.empty()) {
    throw UsageError("--tls-cert and --tls-key go together: HTTPS needs both");
  }
  DefaultSources(command.leak_lists, command.indexes);
  return command;
}

std::string_view UsageText() {
  return R"(Usage: checkpass-server [OPTION]...
       checkpass-server index OUT [--mode KIND] [--memory SIZE] [--threads N] SOURCE...
       checkpass-server export-ranges DIR [--padded] [--leaks FILE]... [--index FILE]...
       checkpass-server sync DIR --from URL [--mode sha1|ntlm] [--parallel N]
                        [--retries N] [--retry-delay MS] [--ca-file FILE]
                        [--ranges FIRST-LAST]
Answers leaked-password queries from leak lists: the digest exchange (POST /cloud2)
and the range exchange (GET /range/XXXXX?mode=KIND, the hashes under a 5-digit
prefix; KIND is md5, sha1 or ntlm).

  --listen HOST:PORT  where to listen (default 127.0.0.1:8391; port 0 picks a free one)
  --leaks FILE        a text list: one password, 32-digit hex MD5 digest, or
                      DIGEST:COUNT a line; lines starting with "#!comment:" and
                      empty lines are skipped; passwords give MD5, SHA-1 and NTLM
                      hashes; a list whose first entry is 40 hex digits is SHA-1
                      HASH or HASH:COUNT lines (repeatable; default
                      /usr/share/john/password.lst when neither --leaks nor --index
                      is given)
  --index FILE        a binary index built by "index" (repeatable), of the kind
                      its header names
  --default-mode KIND the kind a range request without mode= gets (default: the
                      only kind held, else md5 when held, else sha1)
  --timeout SECONDS   close a connection idle this long, or one whose request is not
                      answered within twice this long (default 10)
  --header-timeout SECONDS
                      close a new connection whose first request's headers are not in
                      within this long (default 5)
  --max-connections N serve at most N connections at once (default 16384, and no
                      more than the open-file limit allows); when all are taken, the
                      ones that waited longest for a request are closed for new ones
  --max-per-address N hold at most N connections from one client address that have
                      not yet sent a complete request; more are closed at once
                      (default 128; a proxy's connections that send requests are
                      not held to it)
  --threads N         serving threads (default 4)
  --max-age SECONDS   how long caches may keep range answers (default 86400)
  --tls-cert FILE     serve HTTPS with this PEM certificate (chain) ...
  --tls-key FILE      ... and its PEM private key
  --user NAME         serve as this user once the port is bound and the lists are
                      loaded (default: the user who started it; root serves as
                      "nobody" unless NAME is given)
  --help              show this text
  --version           show the version

SIGHUP loads the lists and indexes named here anew and swaps them in while queries
continue; SIGTERM and SIGINT stop taking connections, let the requests already begun
finish (for up to 5 seconds), and exit.

"index OUT SOURCE..." builds the binary index OUT of one kind (--mode, default
md5) from list files (passwords, or HASH / HASH:COUNT lines of that kind), folders
of range files (XXXXX.txt of SUFFIX:COUNT lines) and - (standard input). Input in
order streams into the index; other input is sorted in runs of --memory (default
1G) kept beside OUT and merged, with --threads (default 4) sorting. OUT is written
beside its name and renamed into place. On a terminal it shows its progress.

"export-ranges DIR" writes every non-empty range of each kind held as the file
DIR/KIND/range/XXXXX (upper-case hex), for a static web server to serve; DIR/range
links to the default kind's. With --padded (what the shipped nginx configuration is
meant for) every file of a kind is padded to one common length, and
DIR/KIND/empty-range stands for the ranges without a file, so that no answer's size
tells its range; without it the files are unpadded. DIR must not exist or be empty;
the tree is written beside it and renamed into place when complete.

"sync DIR --from URL" mirrors the ranges of a service of the public range convention
(GET URL/range/XXXXX?mode=sha1 or ntlm) into DIR/XXXXX.txt, one file a range, with
If-None-Match from the entity tags it kept so that a later run fetches only what
changed. A bad answer is retried (--retries, default 3, after --retry-delay MS,
doubled each time), then counted failed; it never replaces a file. --parallel N
transfers at once (default 8); --ranges 00000-000FF limits the run to part of the
prefixes (for tests and partial mirrors). Ends with the counts of ranges fetched,
unchanged and failed; exit status 1 when any failed or a signal stopped it. Then
"index OUT --mode sha1 DIR" builds an index from the folder.
)";
}

}  // namespace checkpass::server
