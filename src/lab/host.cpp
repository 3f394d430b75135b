/*
 * Backs the lab's host on this Linux process itself: the executable path comes from
 * /proc/self/exe, folders from TMPDIR, HOME and XDG_DATA_HOME, and random bytes from getrandom.
 * The host name and the scenario's variables are fixed at construction, and environment() looks at
 * those variables before the real ones, so roamingFolder() sees a scenario's XDG_DATA_HOME too.
 */
#include "lab/host.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "lab/text.h"

namespace kel::lab {

LabHost::LabHost(std::string hostName, std::vector<std::pair<std::string, std::string>> environment)
    : m_hostName(std::move(hostName)), m_environment(std::move(environment)) {}

std::optional<std::string> LabHost::executablePath() {
  std::error_code error;
  // The error_code overload does not throw, so a missing or unreadable link gives nothing instead
  // of an exception.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path.string();
}

std::string LabHost::tempFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, so the result is never an empty path.
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

std::optional<std::string> LabHost::homeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return home;
}

std::optional<std::string> LabHost::roamingFolder() {
  // Asked through environment(), so a scenario variable can override the real XDG_DATA_HOME, and a
  // relative value falls through to the home folder.
  if (const auto configured = environment("XDG_DATA_HOME");
      configured && std::filesystem::path(*configured).is_absolute()) {
    return configured;
  }
  const auto home = homeFolder();
  if (!home) return std::nullopt;
  return (std::filesystem::path(*home) / ".local" / "share").string();
}

std::optional<std::string> LabHost::environment(std::string_view name) {
  for (const auto& [key, value] : m_environment) {
    // The first matching scenario pair wins, so a duplicate name later in the list is never seen;
    // the real environment is asked only after, and getenv compares case exactly.
    if (equalsNoCase(key, name)) return value;
  }
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return value;
}

std::string LabHost::hostName() { return m_hostName; }

void LabHost::secureRandom(std::span<std::byte> into) {
  std::size_t filled = 0;
  while (filled < into.size()) {
    // getrandom may fill fewer bytes than asked, so the loop adds what it got and asks for the
    // rest; EINTR retries without counting anything.
    const ssize_t got = ::getrandom(into.data() + filled, into.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    // getrandom only fails on a kernel without it, which the lab does not run on.
    if (got < 0) std::abort();
    filled += static_cast<std::size_t>(got);
  }
}

void LabHost::exitProcess(int status) {
  // _Exit skips stdio's own flushing at exit, so buffered output would be lost without these two
  // flushes.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace kel::lab
