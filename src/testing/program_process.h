#pragma once
// Runs the Linux program as a real process for end-to-end tests, with its own
// temporary and data folders, and reads what it prints.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_folder.h"

namespace kel::testing {

class ProgramProcess {
 public:
  // Starts the kelvarnite executable (or `executable`) with `args`.
  // `environment` entries are set on top of the test's own environment; DISPLAY
  // is always removed, so no browser ever opens.
  ProgramProcess(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& environment,
                 const std::string& executable = KEL_EXECUTABLE);
  // Ends the process if it still runs.
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Waits until a line containing `text` was printed; returns that line, or
  // nothing when the process ended or `limit` passed first.
  std::optional<std::string> waitForLine(const std::string& text,
                                         std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits for the process to end; its exit status, or nothing after `limit`.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(20));
  std::string output() const;

 private:
  void readOutput(int fd);

  int m_pid = -1;
  std::thread m_reader;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_output;
  bool m_outputClosed = false;
  std::optional<int> m_exitStatus;
};

// A free TCP port on 127.0.0.1 at the time of asking.
int freeLoopbackPort();

// The first line of the file, or empty.
std::string readFile(const std::filesystem::path& path);

}  // namespace kel::testing
