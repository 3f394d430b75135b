#pragma once
// The running program and its surroundings: paths, environment, host name,
// secure random bytes and the exit.

#include "platform/platform.h"

namespace kel::platform::win32 {

class Win32Host final : public Host {
 public:
  std::optional<std::string> executablePath() override;
  // As GetTempPathW gives it, with the trailing backslash.
  std::string tempFolder() override;
  std::optional<std::string> homeFolder() override;
  std::optional<std::string> roamingFolder() override;
  std::optional<std::string> environment(std::string_view name) override;
  std::string hostName() override;
  void secureRandom(std::span<std::byte> into) override;
  [[noreturn]] void exitProcess(int status) override;
};

}  // namespace kel::platform::win32
