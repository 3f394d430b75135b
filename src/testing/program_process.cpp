/*
 * Starts a child program with a prepared environment and sends its stdout and stderr into one
 * pipe. A reader thread drains that pipe into m_output, so the test can wait for a printed line or
 * for the exit. The reader thread and callers share m_output and m_outputClosed under m_mutex, and
 * m_changed is signalled on every change. The exit status is reaped once and cached. The
 * destructor kills a child that is still running, then joins the reader, which ends when the pipe
 * reaches end of file.
 */
#include "testing/program_process.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// The test process's own environment, which the child's environment is built from.
extern char** environ;

namespace kel::testing {

ProgramProcess::ProgramProcess(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& environment,
                               const std::string& executable) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    // Entries without '=' are dropped. Because the map is keyed by name, a repeated name keeps its
    // last value.
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  variables.erase("DISPLAY");
  variables.erase("WAYLAND_DISPLAY");
  // Caller entries are applied after the removals, so a caller can still set DISPLAY on purpose.
  for (const auto& [name, value] : environment) variables[name] = value;

  std::vector<std::string> envTexts;
  for (const auto& [name, value] : variables) envTexts.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers aim into envTexts' buffers, so envTexts must stay unchanged and alive until
  // execve. The same holds for argTexts and argv below.
  for (auto& text : envTexts) envp.push_back(text.data());
  envp.push_back(nullptr);

  // execve does no PATH search, so argv[0] must be a path to the executable.
  std::vector<std::string> argTexts{executable};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& text : argTexts) argv.push_back(text.data());
  argv.push_back(nullptr);

  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) std::abort();
  m_pid = ::fork();
  // In the child, both output streams go to the pipe's write end, then both original ends are
  // closed. If exec fails, the child exits with 127, which waitForExit reports.
  if (m_pid == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  // The parent closes its write end first, so the reader sees end of file once the child and
  // anything it spawned have closed theirs.
  m_reader = std::thread([this, fd = pipeEnds[0]] { readOutput(fd); });
}

ProgramProcess::~ProgramProcess() {
  // A zero limit polls once. If the child still runs, it gets SIGKILL and up to 10 s to be reaped
  // before the reader is joined.
  if (!waitForExit(std::chrono::milliseconds(0))) {
    ::kill(m_pid, SIGKILL);
    waitForExit(std::chrono::seconds(10));
  }
  if (m_reader.joinable()) m_reader.join();
}

void ProgramProcess::readOutput(int fd) {
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    // Zero means end of file and a negative count means a read error; both end the loop.
    if (count <= 0) break;
    std::lock_guard lock(m_mutex);
    m_output.append(buffer, static_cast<std::size_t>(count));
    m_changed.notify_all();
  }
  ::close(fd);
  std::lock_guard lock(m_mutex);
  m_outputClosed = true;
  m_changed.notify_all();
}

std::optional<std::string> ProgramProcess::waitForLine(const std::string& text,
                                                       std::chrono::milliseconds limit) {
  std::unique_lock lock(m_mutex);
  std::optional<std::string> line;
  // The predicate runs before the first wait and after each wakeup, and it rescans all output each
  // time. getline also yields a trailing piece with no newline yet, so a partial line can match.
  // The wait stops early once the output is closed with no match.
  m_changed.wait_for(lock, limit, [&] {
    std::istringstream lines(m_output);
    for (std::string candidate; std::getline(lines, candidate);) {
      if (candidate.find(text) != std::string::npos) {
        line = candidate;
        return true;
      }
    }
    return m_outputClosed;
  });
  return line;
}

std::optional<int> ProgramProcess::waitForExit(std::chrono::milliseconds limit) {
  // A child can be reaped only once, so a status already cached is returned without calling
  // waitpid.
  if (m_exitStatus) return m_exitStatus;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
      // A child ended by a signal reports 128 plus the signal number; for example, SIGKILL (9)
      // gives 137.
      m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return m_exitStatus;
    }
    // The deadline is checked after each poll, so even a zero limit tries waitpid once.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ProgramProcess::output() const {
  std::lock_guard lock(m_mutex);
  return m_output;
}

int freeLoopbackPort() {
  // Binding to port 0 lets the kernel pick a free port, which getsockname reads back. Once the
  // socket is closed, another process may take that port before the program binds it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace kel::testing
