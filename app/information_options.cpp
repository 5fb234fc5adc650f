#include "information_options.h"

#include <cstdio>
#include <string>

#include "checkpass_version.h"

std::string_view VersionText() {
  static const std::string text = std::string("checkpass ") + CHECKPASS_VERSION + "\n";
  return text;
}

std::string_view HelpText() {
  return R"(Usage: checkpass [--help | --version]
Opens a window that tells whether a password is among publicly leaked passwords. The
password itself is never sent: the query service is asked about its MD5 digest, or, with
CHECKPASS_QUERY=range, about the digest's first five hexadecimal digits only.

Environment:
  CHECKPASS_SERVER          the query service: host or host:port (the digest exchange over
                            plain HTTP), or http://host[:port][/base] or https://...
                            (default 127.0.0.1:8391)
  CHECKPASS_QUERY           digest (default) or range
  CHECKPASS_RANGE_MODE      md5 (default), sha1 or ntlm: the hash the range exchange asks
                            about (sha1 and ntlm need CHECKPASS_QUERY=range)
  CHECKPASS_CA_FILE         a CA certificate file trusted for https:// besides the system's
  CHECKPASS_SCALE           the window's scale, 1 to 4 (default: the desktop's)
  CHECKPASS_BACKEND         x11 (default) or headless
  LC_ALL, LC_MESSAGES, LANG the window's language: Chinese for zh_*, English otherwise
  LC_ALL, LC_CTYPE, LANG    the character set in which the password is hashed

Example, the public corpus of leaked passwords (SHA-1, five digits sent over HTTPS):
  CHECKPASS_SERVER=https://api.pwnedpasswords.com CHECKPASS_QUERY=range \
  CHECKPASS_RANGE_MODE=sha1 checkpass

See checkpass(1).
)";
}

std::optional<int> RunInformationOption(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view option = argv[1];
  std::string_view text;
  if (option == "--version")
    text = VersionText();
  else if (option == "--help" || option == "-h")
    text = HelpText();
  else
    return std::nullopt;
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
