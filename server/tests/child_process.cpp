/*
 * Starts a program with its stdout and stderr on pipes and collects what it writes. The waiting
 * methods poll: each round checks for its condition and then drains both pipes into one shared
 * result, which keeps a talkative child from blocking on a full pipe. A positive pid_ means the
 * child has not been reaped yet; reaping sets it to -1, and signals are sent only while it is
 * positive.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace checkpass::server::testing {

namespace {

// Inherited HOME and XDG_ entries are dropped before the new ones are added, so the child does not
// get two values for one name from here.
std::vector<std::string> ChildEnvironment(const std::string& home) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    if (variable.starts_with("HOME=") || variable.starts_with("XDG_")) continue;
    variables.push_back(variable);
  }
  variables.push_back("HOME=" + home);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                           "XDG_RUNTIME_DIR"}) {
    variables.push_back(std::string(name) + "=" + home);
  }
  return variables;
}

// The pointers lead into the strings themselves, so texts must stay alive and unchanged until the
// spawn is done. The closing nullptr is the end mark that argv and envp need.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

const char* ServerProgramPath() {
  return CHECKPASS_SERVER_PATH;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& home)
    : ChildProcess(CHECKPASS_SERVER_PATH, arguments, home) {}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& home, const std::vector<std::string>& environment) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the child. The copies that dup2 makes on
  // descriptors 1 and 2 do not carry the flag, so those stay open there.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts = ChildEnvironment(home);
  env_texts.insert(env_texts.end(), environment.begin(), environment.end());
  std::vector<char*> argv = PointersTo(argv_texts);
  std::vector<char*> envp = PointersTo(env_texts);
  const int spawned =
      posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  // The parent's copies of the write ends are closed too; while one is open, the pipes never
  // report the child's end of output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
}

// A child not yet reaped is killed and then waited for, so it leaves no zombie behind.
ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

// Reads at most one buffer of 4096 bytes from each pipe per call, so callers repeat it to get
// longer output. A timeout or a failed poll leaves the result as it was.
void ChildProcess::Drain(std::chrono::milliseconds wait) {
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (::poll(fds, 2, static_cast<int>(wait.count())) <= 0) return;
  char buffer[4096];
  for (int i = 0; i < 2; ++i) {
    // POLLHUP counts as well: a pipe whose writer is gone can still hold data, and at its end read
    // returns 0 and nothing is appended.
    if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
    const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
    if (got > 0) (i == 0 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::uint16_t> ChildProcess::WaitForListening(std::chrono::milliseconds limit) {
  // The space after the digits is required so that a line cut between two reads is not misread:
  // ":80" matches nothing until the rest of ":8080 " has come in.
  static const std::regex kListening("listening on [^ ]+:([0-9]+) ");
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch match;
    if (std::regex_search(result_.out, match, kListening)) {
      return static_cast<std::uint16_t>(std::stoi(match[1].str()));
    }
    int status = 0;
    // A child that exits before it listens ends the wait early. Its exit code is kept, or -1 if a
    // signal killed it, and one more drain picks up its last message.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      result_.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      Drain(std::chrono::milliseconds(0));
      return std::nullopt;
    }
    Drain(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

bool ChildProcess::WaitForOutput(std::string_view text, std::chrono::milliseconds limit,
                                 bool from_err) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A reference, so the loop sees what Drain appends. Text captured by an earlier call counts too
  // and returns true at once.
  const std::string& output = from_err ? result_.err : result_.out;
  while (output.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Drain(std::chrono::milliseconds(20));
  }
  return true;
}

ProcessResult ChildProcess::Stop(int signal, std::chrono::milliseconds limit) {
  if (pid_ > 0) ::kill(pid_, signal);
  return Wait(limit);
}

// If the limit passes first, the child is left running and exit_code keeps its -1; the destructor
// kills it later.
ProcessResult ChildProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      result_.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      break;
    }
    Drain(std::chrono::milliseconds(20));
  }
  // Everything written before the exit is still in the pipes.
  for (int i = 0; i < 50; ++i) {
    // A round that adds nothing ends the loop. The cap of 50 rounds, at most 50 * 4096 = 204800
    // bytes from each pipe, stops a child that is still writing from holding it forever.
    const std::size_t before = result_.out.size() + result_.err.size();
    Drain(std::chrono::milliseconds(pid_ > 0 ? 0 : 10));
    if (result_.out.size() + result_.err.size() == before) break;
  }
  return result_;
}

ProcessResult RunServer(const std::vector<std::string>& arguments, const std::string& home) {
  return RunProgram(CHECKPASS_SERVER_PATH, arguments, home);
}

// After 60 seconds the output so far is returned with exit code -1, and the child is killed as
// process goes out of scope.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& home) {
  ChildProcess process(program, arguments, home);
  return process.Wait(std::chrono::seconds(60));
}

}  // namespace checkpass::server::testing
