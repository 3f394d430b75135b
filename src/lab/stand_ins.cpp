/*
 * Answers launches of net, rundll32 and powershell. kStandIns pairs each program name with a
 * recognise function, which gives a nonempty label for argument lists it handles, and a run
 * function, which journals the call and returns the exit code and output. findStandIn picks the
 * entry by program name.
 */
#include "lab/stand_ins.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "lab/child_process.h"

namespace kel::lab {

namespace {

// Joins the arguments with single spaces, unquoted, for journal lines.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// ---- net session: the usual way to ask whether the process is elevated ---------

std::string recogniseNet(const platform::Launch& launch) {
  return launch.args == std::vector<std::string>{"session"} ? "session" : "";
}

// Only the exact argument list {"session"} is answered: 0 with an empty list when
// context.machine.elevated, 2 with access denied otherwise, and 1 for anything else.
Result<ToolOutput> runNet(ToolContext& context, const platform::Launch& launch, OutputForm) {
  if (recogniseNet(launch).empty()) {
    context.journal.add("tool net " + joined(launch.args) + " -> 1");
    return ToolOutput{.exitCode = 1, .err = "lab: the net stand-in knows only \"net session\"\r\n"};
  }
  if (context.machine.elevated) {
    context.journal.add("tool net session -> 0");
    return ToolOutput{.exitCode = 0, .out = "There are no entries in the list.\r\n\r\n"};
  }
  context.journal.add("tool net session -> 2");
  return ToolOutput{.exitCode = 2,
                    .err = "System error 5 has occurred.\r\n\r\nAccess is denied.\r\n\r\n"};
}

// ---- rundll32 url.dll,FileProtocolHandler <url>: the default browser ------------

std::string recogniseBrowser(const platform::Launch& launch) {
  return launch.args.size() == 2 && launch.args[0] == "url.dll,FileProtocolHandler" ? "browser"
                                                                                    : "";
}

bool desktopSession() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

Result<ToolOutput> runBrowser(ToolContext& context, const platform::Launch& launch, OutputForm) {
  if (recogniseBrowser(launch).empty()) {
    context.journal.add("tool rundll32 " + joined(launch.args) + " -> 1");
    return ToolOutput{
        .exitCode = 1,
        .err = "lab: the rundll32 stand-in knows only url.dll,FileProtocolHandler\r\n"};
  }
  // recogniseBrowser has checked that there are exactly two arguments, so the URL is present.
  const std::string& url = launch.args[1];
  context.journal.add("browser " + url);
  // Tests and people running the lab read this line to find the page.
  std::printf("lab: browser %s\n", url.c_str());
  // Flushed so the line is seen at once even when stdout is a pipe.
  std::fflush(stdout);
  // A real browser opens only when allowed and a display is present; a failure to start it is
  // printed, not returned.
  if (context.allowDesktopPrograms && desktopSession()) {
    if (auto started = startDetached({"xdg-open", url}); !started) {
      std::fprintf(stderr, "lab: %s\n", started.error().message.c_str());
    }
  }
  return ToolOutput{};
}

constexpr std::array<StandIn, 3> kStandIns{{
    {"powershell", recognisePowerShell, runPowerShell},
    {"net", recogniseNet, runNet},
    {"rundll32", recogniseBrowser, runBrowser},
}};

}  // namespace

// Returns nullptr when no entry's program equals `program`.
const StandIn* findStandIn(std::string_view program) {
  for (const auto& standIn : kStandIns) {
    if (standIn.program == program) return &standIn;
  }
  return nullptr;
}

}  // namespace kel::lab
