#include "tools/sync_arguments.h"

#include <charconv>

#include "tools/whole_number.h"

namespace checkpass::server {
namespace {

constexpr unsigned kMaxParallel = 64;
constexpr unsigned kMaxRetries = 10;
constexpr unsigned kMaxRetryDelayMs = 600000;

unsigned Number(std::string_view option, std::string_view text, unsigned low, unsigned high) {
  if (const std::optional<unsigned> value = WholeNumberIn(text, low, high)) return *value;
  throw SyncUsageError(std::string(option) + " wants a whole number from " + std::to_string(low) +
                       " to " + std::to_string(high));
}

std::uint32_t Prefix(std::string_view text) {
  std::uint32_t value = 0;
  if (text.size() != 5) throw SyncUsageError("--ranges wants FIRST-LAST of five hex digits each");
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size())
    throw SyncUsageError("--ranges wants FIRST-LAST of five hex digits each");
  return value;
}

// http:// or https:// with a host, without a query or fragment; the trailing slash goes.
std::string BaseUrl(std::string_view url) {
  const bool http = url.starts_with("http://");
  const bool https = url.starts_with("https://");
  const std::size_t host = http ? 7 : 8;
  if ((!http && !https) || url.size() <= host || url[host] == '/' ||
      url.find_first_of("?# \t\r\n") != std::string_view::npos) {
    throw SyncUsageError("--from wants an http:// or https:// address without a query");
  }
  while (url.ends_with('/')) url.remove_suffix(1);
  return std::string(url);
}

}  // namespace

SyncCommand ParseSyncArguments(std::span<const std::string_view> arguments) {
  SyncCommand command;
  bool has_from = false;
  bool has_folder = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view name = arguments[i];
    std::string_view value;
    bool has_value = false;
    if (name.starts_with("--")) {
      if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
        has_value = true;
      }
    } else {
      if (has_folder || name.empty()) throw SyncUsageError("sync wants one folder");
      command.folder = std::string(name);
      has_folder = true;
      continue;
    }
    if (!has_value) {
      if (i + 1 >= arguments.size()) throw SyncUsageError(std::string(name) + " needs a value");
      value = arguments[++i];
    }
    if (name == "--from") {
      command.options.base_url = BaseUrl(value);
      has_from = true;
    } else if (name == "--mode") {
      const std::optional<MirrorKind> kind = MirrorKindNamed(value);
      if (!kind) throw SyncUsageError("--mode wants sha1 or ntlm");
      command.options.kind = *kind;
    } else if (name == "--parallel") {
      command.options.parallel = Number(name, value, 1, kMaxParallel);
    } else if (name == "--retries") {
      command.options.retries = Number(name, value, 0, kMaxRetries);
    } else if (name == "--retry-delay") {
      command.options.retry_delay =
          std::chrono::milliseconds(Number(name, value, 0, kMaxRetryDelayMs));
    } else if (name == "--ca-file") {
      command.options.ca_file = std::string(value);
    } else if (name == "--ranges") {
      const std::size_t dash = value.find('-');
      if (dash == std::string_view::npos)
        throw SyncUsageError("--ranges wants FIRST-LAST of five hex digits each");
      command.options.first = Prefix(value.substr(0, dash));
      command.options.last = Prefix(value.substr(dash + 1));
      if (command.options.first > command.options.last)
        throw SyncUsageError("--ranges wants FIRST no greater than LAST");
    } else {
      throw SyncUsageError("unknown argument \"" + std::string(name) + "\" for sync");
    }
  }
  if (!has_folder) throw SyncUsageError("sync wants the folder to write");
  if (!has_from) throw SyncUsageError("sync wants --from URL, the service to mirror");
  return command;
}

}  // namespace checkpass::server
