// checkpass-server: the reference query service, and the builder of its binary index.
#include <csignal>

#include <cstdio>
#include <string_view>
#include <vector>

#include "checkpass_version.h"
#include "command_line.h"
#include "store/leak_index.h"
#include "store/leak_sources.h"
#include "store/mapped_file.h"
#include "store/mapped_read_guard.h"
#include "process_guard.h"
#include "store/progress_report.h"
#include "http/query_service.h"
#include "tools/index_build.h"
#include "tools/range_export.h"
#include "tools/sync_arguments.h"
#include "service_signals.h"

namespace checkpass::server {
namespace {

constexpr int kExitFailure = 2;
// How long the requests already begun may take to finish once a stop signal arrives.
constexpr std::chrono::seconds kStopGrace{5};
// How often the served indexes are checked for a change in place between requests (each
// request checks them too), to say so on stderr.
constexpr std::chrono::seconds kInPlaceCheckPeriod{1};
// Descriptors kept back from connections: lists, indexes, the listening socket, epoll.
constexpr unsigned long kReservedDescriptors = 64;

int Fail(const char* message) {
  std::fprintf(stderr, "checkpass-server: %s\n", message);
  return kExitFailure;
}

int BuildIndex(const BuildIndexCommand& command) {
  // A file-size limit then fails the write (the temporary file is removed and the output
  // named) instead of ending the process with the temporary left behind.
  signal(SIGXFSZ, SIG_IGN);
  const ServiceSignals signals;
  ProgressReport progress = ProgressReport::ForStderr();
  const LoadControl control{&signals.stop_requested(), &progress};
  // A full disk fails the write, which removes the partial files, instead of ending the
  // process with them half written.
  signal(SIGXFSZ, SIG_IGN);
  const IndexBuildSummary summary =
      BuildLeakIndex(command.output, command.leak_lists, command.kind, command.sort, control);
  std::printf("checkpass-server: wrote %llu leaked digests (%s) to %s\n",
              static_cast<unsigned long long>(summary.hashes),
              std::string(DigestKindName(command.kind)).c_str(), command.output.c_str());
  return 0;
}

int ExportRangeTree(const ExportRangesCommand& command) {
  // A file-size limit then fails the write, which removes the partial tree, instead of
  // ending the process with it half written.
  signal(SIGXFSZ, SIG_IGN);
  const ServiceSignals signals;
  ProgressReport progress = ProgressReport::ForStderr();
  const LoadControl control{&signals.stop_requested(), &progress};
  const LeakSet leaks =
      LoadLeakSources(command.leak_lists, command.indexes, control, command.default_kind);
  // An index cut short under the export fails it (and removes the partial tree).
  InstallMappedReadGuard();
  const ExportSummary summary = ExportRanges(leaks, command.folder, control, command.padded);
  std::string kinds;
  for (const DigestKind kind : summary.kinds) {
    kinds += (kinds.empty() ? "" : ", ") + std::string(DigestKindName(kind));
  }
  std::printf(
      "checkpass-server: wrote %llu ranges with %llu leaked digests to %s (%s; range/ is %s)",
      static_cast<unsigned long long>(summary.ranges),
      static_cast<unsigned long long>(summary.digests), command.folder.c_str(), kinds.c_str(),
      std::string(DigestKindName(leaks.default_kind())).c_str());
  if (command.padded) {
    std::printf(", every file padded to %llu bytes",
                static_cast<unsigned long long>(summary.padded_length));
  }
  std::printf("\n");
  return 0;
}

// Exit status 1 when a range failed or a stop ended the run; what was synced stays.
int SyncMirror(std::span<const std::string_view> arguments) {
  SyncCommand command;
  try {
    command = ParseSyncArguments(arguments);
  } catch (const SyncUsageError& error) {
    std::fprintf(stderr, "checkpass-server: %s\nTry 'checkpass-server --help'.\n", error.what());
    return kExitFailure;
  }
  const ServiceSignals signals;
  signal(SIGPIPE, SIG_IGN);
  ProgressReport progress = ProgressReport::ForStderr();
  try {
    MirrorFolder folder(command.folder);
    const SyncSummary summary =
        SyncRanges(folder, command.options, &signals.stop_requested(), &progress);
    std::printf("checkpass-server: sync%s: %llu ranges fetched, %llu unchanged, %llu failed\n",
                summary.stopped ? " stopped" : "", static_cast<unsigned long long>(summary.fetched),
                static_cast<unsigned long long>(summary.unchanged),
                static_cast<unsigned long long>(summary.failed));
    return summary.failed != 0 || summary.stopped ? 1 : 0;
  } catch (const MirrorError& error) {
    return Fail(error.what());
  }
}

// The whole text of a certificate or key file.
std::string ReadPemFile(const std::string& path) {
  const MappedFile file(path);
  return std::string(file.text());
}

// At most as many connections as descriptors allow.
void FitConnectionsToDescriptors(QueryServiceOptions& options) {
  const unsigned long files = RaiseOpenFileLimit();
  const unsigned long room =
      files > 2 * kReservedDescriptors ? files - kReservedDescriptors : kReservedDescriptors;
  if (options.max_connections > room) {
    options.max_connections = static_cast<unsigned>(room);
    std::fprintf(stderr,
                 "checkpass-server: serving at most %u connections at once (open-file limit "
                 "%lu)\n",
                 options.max_connections, files);
  }
}

// A mapped index written in place may answer wrongly where its pages changed: from the
// moment that is seen (here, or by a request), the set answers 503 until a reload replaces
// it. Said once for each set.
void RefuseIndexesChangedInPlace(const LeakStore& leaks, std::weak_ptr<const LeakSet>& reported) {
  const std::shared_ptr<const LeakSet> served = leaks.Snapshot();
  if (reported.lock() == served || !served->AnyChangedInPlace()) return;
  served->MarkUnusable();
  reported = served;
  std::fputs(
      "checkpass-server: an index file was written in place while served; queries answer 503 "
      "until a new file is renamed over it and the service reloads (SIGHUP)\n",
      stderr);
}

// "md5 3 (no mode), sha1 3, ntlm 3": the hashes of each kind held; the count before is the
// default kind's.
std::string DescribeKinds(const LeakSet& leaks) {
  std::string text;
  for (const DigestKind kind : kAllDigestKinds) {
    if (!leaks.Holds(kind)) continue;
    if (!text.empty()) text += ", ";
    text += std::string(DigestKindName(kind)) + " " + std::to_string(leaks.size(kind));
    if (kind == leaks.default_kind()) text += " (no mode)";
  }
  return text;
}

// Loads the lists and indexes anew and swaps them in; a failure keeps the old ones.
void Reload(const ServeCommand& command, LeakStore& leaks, const LoadControl& control) {
  try {
    leaks.Replace(std::make_shared<const LeakSet>(
        LoadLeakSources(command.leak_lists, command.indexes, control, command.default_kind)));
    std::printf("checkpass-server: reloaded, %llu leaked digests\n",
                static_cast<unsigned long long>(leaks.Snapshot()->size()));
    std::fflush(stdout);
  } catch (const LoadStopped&) {
    throw;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "checkpass-server: reload failed, still serving the previous lists: %s\n",
                 error.what());
  }
}

int Serve(ServeCommand command) {
  // Before any other thread, so that the stop and reload signals reach only its own.
  ServiceSignals signals;
  signal(SIGPIPE, SIG_IGN);
  // Looked up now, so that an unknown user is refused before a long load.
  const ServingIdentity user = ResolveUser(ServingUser(command.user));
  FitConnectionsToDescriptors(command.service);

  if (!command.tls_certificate_file.empty()) {
    command.service.tls_certificate = ReadPemFile(command.tls_certificate_file);
    command.service.tls_key = ReadPemFile(command.tls_key_file);
  }
  ProgressReport progress = ProgressReport::ForStderr();
  const LoadControl loading{&signals.stop_requested(), &progress};
  LeakStore leaks(
      LoadLeakSources(command.leak_lists, command.indexes, loading, command.default_kind));
  progress.End();
  const LoadControl reloading{&signals.stop_requested(), nullptr};

  InstallMappedReadGuard();
  QueryService service(leaks, command.service);
  service.Start();
  BecomeUser(user);
  if (command.user.empty() && !user.name.empty()) {
    std::fprintf(stderr,
                 "checkpass-server: started as root, serving as user %s (--user NAME "
                 "chooses another)\n",
                 user.name.c_str());
  }
  std::printf("checkpass-server: listening on %s with %llu leaked digests%s (%s)\n",
              service.listening_at().ToString().c_str(),
              static_cast<unsigned long long>(leaks.Snapshot()->size()),
              service.https() ? " over HTTPS" : "", DescribeKinds(*leaks.Snapshot()).c_str());
  std::fflush(stdout);

  try {
    std::weak_ptr<const LeakSet> reported;
    for (;;) {
      const auto event = signals.WaitFor(kInPlaceCheckPeriod);
      if (!event) {
        RefuseIndexesChangedInPlace(leaks, reported);
      } else if (*event == ServiceSignals::Event::kReload) {
        Reload(command, leaks, reloading);
      } else {
        break;
      }
    }
  } catch (const LoadStopped&) {
  }
  service.Stop(kStopGrace);
  return 0;
}

int Run(std::span<const std::string_view> arguments) {
  // Before anything is read: a dump would hold queried digests, identities and lists.
  DisableCoreDumps();
  if (!arguments.empty() && arguments[0] == "sync") return SyncMirror(arguments.subspan(1));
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
  } catch (const LoadStopped&) {
    // A stop while serving ends well; a stop of a build or an export leaves nothing written.
    if (std::holds_alternative<ServeCommand>(command)) return 0;
    return Fail("stopped; nothing was written");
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
