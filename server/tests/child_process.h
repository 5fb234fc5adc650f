// checkpass-server, or a tool the tests drive (openssl, nginx, prlimit), run as a child
// process with its output captured. HOME and the XDG folders of the child point at a
// temporary folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace checkpass::server::testing {

struct ProcessResult {
  int exit_code = -1;  // -1: killed or did not finish in time
  std::string out;
  std::string err;
};

// The checkpass-server program of this build.
const char* ServerProgramPath();

class ChildProcess {
 public:
  // Starts checkpass-server with the arguments; home is the folder for HOME and XDG
  // variables.
  ChildProcess(const std::vector<std::string>& arguments, const std::string& home);
  // Starts program (looked up on PATH when it has no slash) with the arguments and, besides
  // the test's own environment, the NAME=VALUE entries given. Descriptors without
  // close-on-exec are inherited.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& home, const std::vector<std::string>& environment = {});
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for checkpass-server's start-up line and returns the port it names, or none.
  std::optional<std::uint16_t> WaitForListening(std::chrono::milliseconds limit);
  // Sends the signal and returns at once.
  void Signal(int signal);
  // Waits until the child's output (stdout, or stderr when from_err) holds text.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds limit, bool from_err = false);
  // The running child's process id, or -1.
  pid_t pid() const { return pid_; }
  // Sends the signal and waits for the exit; the result holds all output.
  ProcessResult Stop(int signal, std::chrono::milliseconds limit);
  // Waits for the child to end by itself.
  ProcessResult Wait(std::chrono::milliseconds limit);

 private:
  void Drain(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  ProcessResult result_;
};

// Runs checkpass-server to its end (for commands that exit by themselves).
ProcessResult RunServer(const std::vector<std::string>& arguments, const std::string& home);

// Runs program to its end.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& home);

}  // namespace checkpass::server::testing
