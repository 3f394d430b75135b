#pragma once
// Real Linux programs the lab needs (sfdisk for partition tables, xdg-open for
// the browser), started with posix_spawnp and separate arguments, never
// through a shell.

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kel::lab {

struct ToolRun {
  int exitCode = 0;
  std::string output;  // standard output and standard error together
};

// Runs `argv[0]` (looked up on PATH) with `input` on its standard input and
// waits for it. An error means it could not be started.
Result<ToolRun> runTool(const std::vector<std::string>& argv, std::string_view input);

// Starts `argv[0]` and returns at once; a thread of its own reaps it when it
// ends, so it leaves no zombie.
Result<void> startDetached(const std::vector<std::string>& argv);

}  // namespace kel::lab
