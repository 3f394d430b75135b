#pragma once
// The process's surroundings on the lab: the real executable, folders and
// random source of this Linux process, with the scenario's host name and
// variables in front of the real environment.

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace kel::lab {

class LabHost final : public platform::Host {
 public:
  LabHost(std::string hostName, std::vector<std::pair<std::string, std::string>> environment);

  std::optional<std::string> executablePath() override;
  std::string tempFolder() override;
  std::optional<std::string> homeFolder() override;
  // $XDG_DATA_HOME when it names an absolute folder (the basedir rule: a
  // relative one is ignored), else ~/.local/share.
  std::optional<std::string> roamingFolder() override;
  // The scenario's variables (names without regard to case, as on Windows),
  // then the real environment.
  std::optional<std::string> environment(std::string_view name) override;
  std::string hostName() override;
  void secureRandom(std::span<std::byte> into) override;
  [[noreturn]] void exitProcess(int status) override;

 private:
  std::string m_hostName;
  std::vector<std::pair<std::string, std::string>> m_environment;
};

}  // namespace kel::lab
