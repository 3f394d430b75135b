/*
 * Checks commandLine by round trip: each built line is split again with CommandLineToArgvW, the
 * splitter Windows programs use, and must give back the program followed by every argument
 * unchanged. A second test pins the exact text when no argument needs quotes.
 */
#include "platform/win32/command_line.h"

#include <windows.h>

#include <shellapi.h>
#include <gtest/gtest.h>

#include "platform/win32/utf16.h"

namespace kel::platform::win32 {
namespace {

// Splits a command line the way Windows programs do.
std::vector<std::string> splitLikeWindows(const std::string& line) {
  int count = 0;
  // CommandLineToArgvW returns one block holding every string; it is released with LocalFree only
  // after each item has been copied out as UTF-8.
  wchar_t** items = CommandLineToArgvW(toUtf16(line).c_str(), &count);
  std::vector<std::string> split;
  for (int i = 0; i < count; ++i) split.push_back(toUtf8(items[i]));
  LocalFree(items);
  return split;
}

// The cases cover empty arguments, embedded quotes, runs of backslashes before a quote or at the
// end, and non-ASCII text that must survive the UTF-16 trip.
TEST(Win32CommandLine, EveryArgumentComesBackWhenWindowsSplitsTheLine) {
  const struct {
    const char* name;
    std::string program;
    std::vector<std::string> args;
  } cases[] = {
      {"no arguments", "net", {}},
      {"plain", "net", {"session"}},
      {"spaces", "powershell.exe", {"-Command", "Get-Disk | ConvertTo-Json -Compress"}},
      {"empty argument", "prog", {"", "x", ""}},
      {"quotes", "prog", {"say \"hi\"", "\"", "a\"b"}},
      {"backslashes before a quote", "prog", {"a\\\"b", "a\\\\\"b", "\\\""}},
      {"trailing backslashes", "prog", {"C:\\Program Files\\", "C:\\dir\\\\", "\\"}},
      {"backslashes elsewhere stay single",
       "prog",
       {"C:\\Windows\\System32", "\\\\?\\Volume{1}\\"}},
      {"tabs and line ends", "prog", {"a\tb", "line\none"}},
      {"program path with a space", "C:\\Program Files\\Tool\\tool.exe", {"--flag"}},
      {"non-ASCII", "prog", {"Gr\u00FC\u00DFe", "\u20AC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> expected{c.program};
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    // The program comes first in the expected list because the splitter returns it as the first
    // item.
    EXPECT_EQ(splitLikeWindows(commandLine(c.program, c.args)), expected);
  }
}

TEST(Win32CommandLine, SimpleArgumentsAreNotQuoted) {
  EXPECT_EQ(commandLine("fsutil.exe", {"behavior", "query", "DisableDeleteNotify"}),
            "fsutil.exe behavior query DisableDeleteNotify");
}

}  // namespace
}  // namespace kel::platform::win32
