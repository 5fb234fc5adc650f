// The command line of checkpass-server:
//   checkpass-server [--listen HOST:PORT] [--leaks FILE]... [--index FILE]... [--timeout S]
//                    [--header-timeout S] [--max-connections N] [--max-per-address N]
//                    [--threads N] [--max-age S] [--tls-cert FILE --tls-key FILE]
//                    [--user NAME]
//                    [--default-mode md5|sha1|ntlm]
//   checkpass-server index OUT [--mode md5|sha1|ntlm] [--memory SIZE] [--threads N] SOURCE...
//   checkpass-server export-ranges DIR [--padded] [--leaks FILE]... [--index FILE]...
//                    [--default-mode md5|sha1|ntlm]
//   checkpass-server sync DIR --from URL [--mode sha1|ntlm] [--parallel N] ...
//   checkpass-server --help
//   checkpass-server --version
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "http/query_service.h"
#include "store/digest_kind.h"
#include "store/hash_sorter.h"

namespace checkpass::server {

// The list served when neither a list nor an index is named: Debian's john-data list.
inline constexpr std::string_view kDefaultLeakList = "/usr/share/john/password.lst";

struct ServeCommand {
  QueryServiceOptions service;
  std::vector<std::string> leak_lists;
  std::vector<std::string> indexes;
  // Both named, or neither: the service then speaks HTTPS with this certificate and key.
  std::string tls_certificate_file;
  std::string tls_key_file;
  // The user to serve as once the socket is bound and the lists are loaded; empty: the
  // user who started it, or "nobody" when that is root.
  std::string user;
  // The kind a range request without mode= gets; none: see LoadLeakSources.
  std::optional<DigestKind> default_kind;
};

struct ExportRangesCommand {
  std::string folder;
  bool padded = false;  // --padded: every file to one common length
  std::vector<std::string> leak_lists;
  std::vector<std::string> indexes;
  std::optional<DigestKind> default_kind;
};

struct BuildIndexCommand {
  std::string output;
  // List files, folders of ranges, "-" for standard input.
  std::vector<std::string> leak_lists;
  DigestKind kind = DigestKind::kMd5;
  SortOptions sort;
};

struct HelpCommand {};

struct VersionCommand {};

using Command =
    std::variant<ServeCommand, BuildIndexCommand, ExportRangesCommand, HelpCommand, VersionCommand>;

// Arguments that do not make a command; the message says which and why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name; throws UsageError.
Command ParseCommandLine(std::span<const std::string_view> arguments);

std::string_view UsageText();

}  // namespace checkpass::server
