// checkpass-server: the reference query service, and the builder of its binary index.
#include <pthread.h>
#include <csignal>

#include <cstdio>
#include <string_view>
#include <vector>

#include "checkpass_version.h"
#include "command_line.h"
#include "leak_index.h"
#include "leak_sources.h"
#include "mapped_file.h"
#include "query_service.h"
#include "range_export.h"

namespace checkpass::server {
namespace {

constexpr int kExitFailure = 2;

int Fail(const char* message) {
  std::fprintf(stderr, "checkpass-server: %s\n", message);
  return kExitFailure;
}

int BuildIndex(const BuildIndexCommand& command) {
  const DigestSet set = ReadTextLeakLists(command.leak_lists);
  WriteLeakIndex(command.output, set);
  std::printf("checkpass-server: wrote %llu leaked digests to %s\n",
              static_cast<unsigned long long>(set.size()), command.output.c_str());
  return 0;
}

int ExportRangeTree(const ExportRangesCommand& command) {
  // A file-size limit then fails the write, which removes the partial tree, instead of
  // ending the process with it half written.
  signal(SIGXFSZ, SIG_IGN);
  const LeakSet leaks = LoadLeakSources(command.leak_lists, command.indexes);
  const ExportSummary summary = ExportRanges(leaks, command.folder);
  std::printf("checkpass-server: wrote %llu ranges with %llu leaked digests to %s\n",
              static_cast<unsigned long long>(summary.ranges),
              static_cast<unsigned long long>(summary.digests), command.folder.c_str());
  return 0;
}

// The whole text of a certificate or key file.
std::string ReadPemFile(const std::string& path) {
  const MappedFile file(path);
  return std::string(file.text());
}

int Serve(ServeCommand command) {
  // The serving threads inherit this mask, so the stop signals reach only sigwait below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (!command.tls_certificate_file.empty()) {
    command.service.tls_certificate = ReadPemFile(command.tls_certificate_file);
    command.service.tls_key = ReadPemFile(command.tls_key_file);
  }
  const LeakStore leaks(LoadLeakSources(command.leak_lists, command.indexes));
  QueryService service(leaks, std::move(command.service));
  service.Start();
  std::printf("checkpass-server: listening on %s with %llu leaked digests%s\n",
              service.listening_at().ToString().c_str(),
              static_cast<unsigned long long>(leaks.Current().size()),
              service.https() ? " over HTTPS" : "");
  std::fflush(stdout);

  int received = 0;
  while (sigwait(&stop_signals, &received) != 0) {
  }
  service.Stop();
  return 0;
}

int Run(std::span<const std::string_view> arguments) {
  Command command;
  try {
    command = ParseCommandLine(arguments);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "checkpass-server: %s\nTry 'checkpass-server --help'.\n", error.what());
    return kExitFailure;
  }
  try {
    if (std::holds_alternative<HelpCommand>(command)) {
      std::fputs(UsageText().data(), stdout);
      return 0;
    }
    if (std::holds_alternative<VersionCommand>(command)) {
      std::printf("checkpass-server %s\n", CHECKPASS_VERSION);
      return 0;
    }
    if (const auto* build = std::get_if<BuildIndexCommand>(&command)) return BuildIndex(*build);
    if (const auto* tree = std::get_if<ExportRangesCommand>(&command))
      return ExportRangeTree(*tree);
    return Serve(std::move(std::get<ServeCommand>(command)));
  } catch (const FileError& error) {
    return Fail(error.what());
  } catch (const LeakIndexError& error) {
    return Fail(error.what());
  } catch (const ListenError& error) {
    return Fail(error.what());
  } catch (const ExportError& error) {
    return Fail(error.what());
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}

}  // namespace
}  // namespace checkpass::server

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return checkpass::server::Run(arguments);
}
