/*
 * Answers the version and help options on standard output before a window is needed. The first
 * argument picks a text, which is written and flushed, and the outcome becomes the exit code. An
 * empty result means that nothing was printed and the program should go on to its window.
 */
#include "information_options.h"

#include <cstdio>
#include <string>

#include "checkpass_version.h"

std::string_view VersionText() {
  // Static because the returned view points into this string; a plain local would leave the view
  // dangling.
  static const std::string text = std::string("checkpass ") + CHECKPASS_VERSION + "\n";
  return text;
}

std::string_view HelpText() {
  return R"(Usage: checkpass [--help | --version]
Opens a window that tells whether a password is among publicly leaked passwords. The
password itself is never sent. By default the service on this machine is asked, in the
range exchange, about the MD5 digest's first five hexadecimal digits only; a host:port
service is sent the whole digest.

Environment:
  CHECKPASS_SERVER          the query service: host or host:port (the digest exchange over
                            plain HTTP), or http://host[:port][/base] or https://... (the
                            range exchange); default http://127.0.0.1:8391. Any other value
                            sends nothing.
  CHECKPASS_QUERY           digest or range (default: range for a URL, digest for host:port)
  CHECKPASS_RANGE_MODE      md5 (default), sha1 or ntlm: the hash the range exchange asks
                            about (sha1 and ntlm need the range exchange)
  CHECKPASS_CA_FILE         a CA certificate file trusted for https:// besides the system's
  CHECKPASS_SCALE           the window's scale, 1 to 4 (default: the desktop's)
  CHECKPASS_BACKEND         x11 (default) or headless
  LC_ALL, LC_MESSAGES, LANG the window's language: Chinese for zh_*, English otherwise
  LC_ALL, LC_CTYPE, LANG    the character set in which the password is hashed

Settings file: ~/.config/checkpass/checkpass.conf, over /etc/checkpass/checkpass.conf,
lines "key = value" with the keys service, exchange, kind, ca_file and scale; the
environment overrides both.

Example, the public corpus of leaked passwords (SHA-1, five digits sent over HTTPS):
  CHECKPASS_SERVER=https://api.pwnedpasswords.com CHECKPASS_RANGE_MODE=sha1 checkpass

See checkpass(1).
)";
}

// Looks at the first argument alone: with "checkpass x --help" it returns nothing and the help is
// not printed.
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
  // Written by length, since a string view does not promise a terminating zero.
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Buffered output may fail only when flushed, for example on a full disk; that gives exit code
  // 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
