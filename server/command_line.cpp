#include "command_line.h"

#include <charconv>

namespace checkpass::server {

namespace {

unsigned ParseCount(std::string_view option, std::string_view text, unsigned low, unsigned high) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    throw UsageError(std::string(option) + " wants a whole number from " + std::to_string(low) +
                     " to " + std::to_string(high) + ", not \"" + std::string(text) + "\"");
  }
  return value;
}

// Walks "--name VALUE" and "--name=VALUE" options.
class OptionReader {
 public:
  explicit OptionReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  bool Next() {
    if (position_ >= arguments_.size()) return false;
    current_ = arguments_[position_++];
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

Command ParseBuildIndex(std::span<const std::string_view> arguments) {
  if (arguments.size() < 2) throw UsageError("index wants an output file and at least one list");
  BuildIndexCommand command;
  command.output = arguments[0];
  for (std::string_view list : arguments.subspan(1)) command.leak_lists.emplace_back(list);
  return command;
}

}  // namespace

Command ParseCommandLine(std::span<const std::string_view> arguments) {
  if (!arguments.empty() && arguments[0] == "index") return ParseBuildIndex(arguments.subspan(1));
  ServeCommand command;
  OptionReader reader(arguments);
  while (reader.Next()) {
    const std::string_view name = reader.name();
    if ((name == "--help" || name == "-h") && !reader.has_inline_value()) return HelpCommand{};
    if (name == "--version" && !reader.has_inline_value()) return VersionCommand{};
    if (name == "--listen") {
      const std::string_view text = reader.Value();
      const auto address = ParseListenAddress(text);
      if (!address) throw UsageError("--listen wants HOST:PORT, not \"" + std::string(text) + "\"");
      command.service.listen = *address;
    } else if (name == "--leaks") {
      command.leak_lists.emplace_back(reader.Value());
    } else if (name == "--index") {
      command.indexes.emplace_back(reader.Value());
    } else if (name == "--timeout") {
      command.service.timeout_seconds = ParseCount(name, reader.Value(), 1, 3600);
    } else if (name == "--threads") {
      command.service.threads = ParseCount(name, reader.Value(), 1, 256);
    } else {
      throw UsageError("unknown argument \"" + std::string(name) + "\"");
    }
  }
  if (command.leak_lists.empty() && command.indexes.empty()) {
    command.leak_lists.emplace_back(kDefaultLeakList);
  }
  return command;
}

std::string_view UsageText() {
  return R"(Usage: checkpass-server [OPTION]...
       checkpass-server index OUT LIST...
Answers leaked-password queries (POST /cloud2) from leak lists.

  --listen HOST:PORT  where to listen (default 127.0.0.1:8391; port 0 picks a free one)
  --leaks FILE        a text list: one password or 32-digit hex MD5 digest a line;
                      lines starting with "#!comment:" and empty lines are skipped
                      (repeatable; default /usr/share/john/password.lst when neither
                      --leaks nor --index is given)
  --index FILE        a binary index built by "index" (repeatable)
  --timeout SECONDS   close a connection idle this long, or one whose request is not
                      answered within twice this long (default 10)
  --threads N         serving threads (default 4)
  --help              show this text
  --version           show the version

"index OUT LIST..." builds the binary index OUT from the text lists, in memory
(16 bytes a digest while building).
)";
}

}  // namespace checkpass::server
