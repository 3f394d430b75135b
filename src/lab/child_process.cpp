/*
 * Runs external programs with posix_spawnp. runTool connects two close-on-exec pipes to the
 * child's standard input and to its standard output and error together. It writes all of the
 * input, closes that pipe, reads output until end of file and only then waits for the exit.
 * startDetached spawns with the caller's descriptors and leaves reaping to a detached thread.
 * runTool first sets SIGPIPE to ignored for the whole process, once.
 */
#include "lab/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace kel::lab {

namespace {

Error systemError(const std::string& what, int number) {
  return Error{0, what + ": " + std::strerror(number)};
}

// Owns one descriptor and closes it on destruction, so every early return closes the pipe ends
// made so far.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return m_fd; }
  void close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

// The pointers borrow argv's strings, so argv must outlive the spawn; posix_spawnp needs the
// closing null entry.
std::vector<char*> argumentVector(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const auto& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Writing to a program that ended early must give EPIPE, not end the lab.
void ignoreBrokenPipes() {
  static const bool once = [] {
    ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)once;
}

}  // namespace

Result<ToolRun> runTool(const std::vector<std::string>& argv, std::string_view input) {
  ignoreBrokenPipes();
  int toChild[2];
  int fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) return systemError("pipe", errno);
  Fd childIn(toChild[0]), feed(toChild[1]);
  if (::pipe2(fromChild, O_CLOEXEC) != 0) return systemError("pipe", errno);
  Fd drain(fromChild[0]), childOut(fromChild[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childIn.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, childOut.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, childOut.get(), 2);
  auto arguments = argumentVector(argv);
  pid_t pid = 0;
  const int started =
      ::posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno.
  if (started != 0) return systemError("could not start " + argv[0], started);
  // The parent's copies of the child's ends must be closed, or read would never see end of file
  // after the child exits.
  childIn.close();
  childOut.close();

  // The input is small (a partition script), so it fits the pipe before the
  // program starts writing.
  for (std::size_t written = 0; written < input.size();) {
    const ssize_t moved = ::write(feed.get(), input.data() + written, input.size() - written);
    if (moved < 0 && errno == EINTR) continue;
    // Zero, or an error such as EPIPE from a child that already exited, stops the feeding; the
    // output is still collected.
    if (moved <= 0) break;
    written += static_cast<std::size_t>(moved);
  }
  feed.close();

  ToolRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(drain.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal reports 128 plus the signal number, as shells do: SIGKILL (9) gives
  // 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

Result<void> startDetached(const std::vector<std::string>& argv) {
  auto arguments = argumentVector(argv);
  pid_t pid = 0;
  const int started =
      ::posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ);
  if (started != 0) return systemError("could not start " + argv[0], started);
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace kel::lab
