// checkpass-server run as a child process with its output captured, for the command-line
// tests. HOME and the XDG folders of the child point at a temporary folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace checkpass::server::testing {

struct ProcessResult {
  int exit_code = -1;  // -1: killed or did not finish in time
  std::string out;
  std::string err;
};

class ServerProcess {
 public:
  // Starts the program with the arguments; home is the folder for HOME and XDG variables.
  ServerProcess(const std::vector<std::string>& arguments, const std::string& home);
  ~ServerProcess();  // kills the child if it still runs
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits for the start-up line and returns the port it names, or none.
  std::optional<std::uint16_t> WaitForListening(std::chrono::milliseconds limit);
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

// Runs the program to its end (for commands that exit by themselves).
ProcessResult RunServer(const std::vector<std::string>& arguments, const std::string& home);

}  // namespace checkpass::server::testing
