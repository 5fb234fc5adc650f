/*
 * Checks how ParseCommandLine turns arguments into one of several command types, or refuses them
 * with a UsageError. The tests take the expected type out of the result with std::get, which
 * throws when another command was chosen and so fails the test. Accepted command lines are checked
 * field by field, defaults included; refused ones are listed in a table with a piece of the
 * message each must give.
 */
#include <gtest/gtest.h>

#include "command_line.h"

namespace checkpass::server {
namespace {

// Lets a test write its arguments in braces. The span points into the caller's list, which lives
// only until the end of the calling expression.
Command Parse(std::initializer_list<std::string_view> arguments) {
  return ParseCommandLine(std::span<const std::string_view>(arguments.begin(), arguments.size()));
}

TEST(ServerCommandLine, ServesTheDefaultListOnTheDefaultAddress) {
  const auto command = std::get<ServeCommand>(Parse({}));
  // Compared as text, so this also checks that the default address comes back from parsing
  // unchanged.
  EXPECT_EQ(command.service.listen.ToString(), kDefaultListenAddress);
  EXPECT_EQ(command.leak_lists, std::vector<std::string>{std::string(kDefaultLeakList)});
  EXPECT_TRUE(command.indexes.empty());
  EXPECT_EQ(command.service.timeout_seconds, 10u);
}

TEST(ServerCommandLine, ReadsEveryOptionInBothForms) {
  // Mixes "--name value" with "--name=value". Port 0 is accepted, and a repeated --leaks adds to
  // the list in the order given instead of replacing it.
  const auto command =
      std::get<ServeCommand>(Parse({"--listen", "0.0.0.0:0", "--leaks", "a.lst", "--leaks=b.lst",
                                    "--index", "c.idx", "--timeout=2", "--threads", "3"}));
  EXPECT_EQ(command.service.listen.host, "0.0.0.0");
  EXPECT_EQ(command.service.listen.port, 0);
  EXPECT_EQ(command.leak_lists, (std::vector<std::string>{"a.lst", "b.lst"}));
  EXPECT_EQ(command.indexes, std::vector<std::string>{"c.idx"});
  EXPECT_EQ(command.service.timeout_seconds, 2u);
  EXPECT_EQ(command.service.threads, 3u);

  const auto limits =
      std::get<ServeCommand>(Parse({"--header-timeout", "2", "--max-connections=500",
                                    "--max-per-address", "7", "--user", "checkpass"}));
  EXPECT_EQ(limits.service.header_timeout_seconds, 2u);
  EXPECT_EQ(limits.service.max_connections, 500u);
  EXPECT_EQ(limits.service.max_connections_per_address, 7u);
  EXPECT_EQ(limits.user, "checkpass");
  EXPECT_THROW(Parse({"--user", ""}), UsageError);

  // An index alone does not add the default list.
  EXPECT_TRUE(std::get<ServeCommand>(Parse({"--index", "c.idx"})).leak_lists.empty());
  // The brackets set the colons of an IPv6 address apart from the one before the port. They are
  // not part of the stored host, and ToString puts them back.
  const auto v6 = std::get<ServeCommand>(Parse({"--listen=[::1]:8080"}));
  EXPECT_EQ(v6.service.listen.host, "::1");
  EXPECT_EQ(v6.service.listen.ToString(), "[::1]:8080");
}

TEST(ServerCommandLine, HelpVersionAndIndexBuilding) {
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(Parse({"--help"})));
  // Help is chosen even after other valid options, and the same goes for --version below.
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(Parse({"--leaks", "a", "-h"})));
  EXPECT_TRUE(std::holds_alternative<VersionCommand>(Parse({"--version"})));
  EXPECT_TRUE(std::holds_alternative<VersionCommand>(Parse({"--threads", "2", "--version"})));
  // The first name after "index" is the output and the rest are lists, in their order.
  const auto build = std::get<BuildIndexCommand>(Parse({"index", "out.idx", "a.lst", "b.lst"}));
  EXPECT_EQ(build.output, "out.idx");
  EXPECT_EQ(build.leak_lists, (std::vector<std::string>{"a.lst", "b.lst"}));
}

TEST(ServerCommandLine, TlsMaxAgeAndExportingRanges) {
  const auto served = std::get<ServeCommand>(
      Parse({"--tls-cert", "c.pem", "--tls-key=k.pem", "--max-age", "0", "--index", "x.idx"}));
  EXPECT_EQ(served.tls_certificate_file, "c.pem");
  EXPECT_EQ(served.tls_key_file, "k.pem");
  // An explicit 0 must be kept and not be taken for "not given", which yields 86400 seconds, one
  // day.
  EXPECT_EQ(served.service.handler.max_age_seconds, 0u);
  EXPECT_EQ(std::get<ServeCommand>(Parse({})).service.handler.max_age_seconds, 86400u);

  // The folder may stand between options: "tree" is recognised although --leaks and its value come
  // before it and --index after.
  const auto exported = std::get<ExportRangesCommand>(
      Parse({"export-ranges", "--leaks", "a.lst", "tree", "--index=b.idx"}));
  EXPECT_EQ(exported.folder, "tree");
  EXPECT_EQ(exported.leak_lists, std::vector<std::string>{"a.lst"});
  EXPECT_EQ(exported.indexes, std::vector<std::string>{"b.idx"});
  const auto defaults = std::get<ExportRangesCommand>(Parse({"export-ranges", "tree"}));
  EXPECT_EQ(defaults.leak_lists, std::vector<std::string>{std::string(kDefaultLeakList)});
  EXPECT_TRUE(std::holds_alternative<HelpCommand>(Parse({"export-ranges", "--help"})));
}

TEST(ServerCommandLine, RefusesBadArgumentsWithAReason) {
  // Several cases sit just past a limit: 65536 is one above the highest port, and 31536001 is one
  // above the seconds in 365 days. "::1:80" lacks the brackets that would show where the port
  // begins.
  const std::pair<std::vector<std::string_view>, std::string_view> cases[] = {
      {{"--listen"}, "needs a value"},
      {{"--listen", "127.0.0.1"}, "HOST:PORT"},
      {{"--listen", "127.0.0.1:65536"}, "HOST:PORT"},
      {{"--listen", "127.0.0.1:80x"}, "HOST:PORT"},
      {{"--listen", ":80"}, "HOST:PORT"},
      {{"--listen", "::1:80"}, "HOST:PORT"},
      {{"--timeout", "0"}, "whole number"},
      {{"--timeout", "-1"}, "whole number"},
      {{"--timeout", "ten"}, "whole number"},
      {{"--threads", ""}, "whole number"},
      {{"--verbose"}, "unknown argument"},
      {{"stray"}, "unknown argument"},
      {{"--help=yes"}, "unknown argument"},
      {{"index"}, "output file"},
      {{"index", "out.idx"}, "output file"},
      {{"--tls-cert", "c.pem"}, "go together"},
      {{"--tls-key", "k.pem"}, "go together"},
      // What a script passing unset variables sends: refused, not served as plain HTTP.
      {{"--tls-cert=", "--tls-key="}, "empty name"},
      {{"--tls-cert", "c.pem", "--tls-key="}, "empty name"},
      {{"--tls-cert", "", "--tls-key", "k.pem"}, "empty name"},
      {{"--max-age", "31536001"}, "whole number"},
      {{"export-ranges"}, "folder"},
      {{"export-ranges", ""}, "folder"},
      {{"export-ranges", "a", "b"}, "unknown argument"},
      {{"export-ranges", "a", "--listen", "127.0.0.1:1"}, "unknown argument"},
  };
  for (const auto& [arguments, reason] : cases) {
    try {
      ParseCommandLine(arguments);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted " << (arguments.empty() ? "" : arguments[0]);
    } catch (const UsageError& error) {
      // Only a part of the message is compared, so its wording can change around that part. An
      // exception of another type is not caught here and fails the test.
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace checkpass::server
