/*
 * Runs real programs through Win32Processes: a helper that echoes its arguments, cmd.exe and
 * ping.exe. The tests check argument passing, exit codes, output capture, merging of standard
 * error, the working folder, time limits and the no-wait path. The fixture gives each test a new
 * folder with a space in its name under the temp folder. Files named through fileInFolder are
 * deleted before the folder is removed.
 */
#include "platform/win32/processes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>

#include "platform/clocks.h"
#include "platform/win32/host.h"
#include "platform/win32/utf16.h"
#include "platform/win_errors.h"

namespace kel::platform::win32 {
namespace {

using namespace std::chrono_literals;

// The text is split on '\n' only, so a "\r" from cmd stays at the end of each line. A final
// newline adds no empty line, because the loop stops once start reaches the size: "a\n\nb\n" gives
// {"a", "", "b"}.
std::vector<std::string> outputLines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    // When no newline follows, end - start wraps around, and substr then takes the rest of the
    // text.
    lines.push_back(output.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

Launch launchOf(std::string program, std::vector<std::string> args) {
  Launch launch;
  launch.program = std::move(program);
  launch.args = std::move(args);
  return launch;
}

// The test program built beside this one.
std::string echoArgsPath() {
  // Without a path, find_last_of returns npos, and npos + 1 is 0, so only the bare file name is
  // left.
  const std::string self = Win32Host().executablePath().value_or("");
  return self.substr(0, self.find_last_of('\\') + 1) + "win_echo_args.exe";
}

// A folder of its own in the temporary folder, with a space in its name.
class Win32ProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Eight random bytes become a 64-bit tag, so repeated or parallel runs get distinct folders.
    // The assert fails if a folder by that name already exists.
    std::array<std::byte, 8> random;
    Win32Host().secureRandom(random);
    std::uint64_t tag = 0;
    std::memcpy(&tag, random.data(), sizeof(tag));
    m_folder = Win32Host().tempFolder() + "kel processes " + std::to_string(tag);
    ASSERT_TRUE(CreateDirectoryW(toUtf16(m_folder).c_str(), nullptr));
  }
  void TearDown() override {
    // Only registered files are deleted, and RemoveDirectoryW fails if anything else was left in
    // the folder.
    for (const std::string& file : m_files) DeleteFileW(toUtf16(file).c_str());
    RemoveDirectoryW(toUtf16(m_folder).c_str());
  }
  std::string fileInFolder(const std::string& name) {
    m_files.push_back(m_folder + "\\" + name);
    return m_files.back();
  }

  RealClock m_clock;
  Win32Processes m_processes{m_clock};
  std::string m_folder;
  std::vector<std::string> m_files;
};

TEST_F(Win32ProcessesTest, ArgumentsArriveAsSeparateItemsUnchanged) {
  // The list covers quotes, a trailing backslash, an embedded quote after backslashes, an empty
  // item, a tab, non-ASCII text and shell metacharacters. Each item must survive commandLine's
  // quoting and the C runtime's splitting. Since no interpreter runs, %PATH% must stay literal.
  const std::vector<std::string> args{"plain",          "with space",
                                      "say \"hi\"",     "trailing backslash\\",
                                      "C:\\a b\\\"c\"", "",
                                      "tab\there",      "Gr\u00FC\u00DFe \u20AC",
                                      "&|<>^%PATH%",    "\\\\?\\Volume{x}\\"};
  auto finished = m_processes.run(launchOf(echoArgsPath(), args));
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_EQ(finished->exitCode, 0);
  EXPECT_EQ(outputLines(finished->output), args);
}

TEST_F(Win32ProcessesTest, AProgramPathWithASpaceStarts) {
  // Both the copied program's own name and its folder contain a space.
  const std::string copy = fileInFolder("echo args.exe");
  ASSERT_TRUE(CopyFileW(toUtf16(echoArgsPath()).c_str(), toUtf16(copy).c_str(), TRUE));
  auto finished = m_processes.run(launchOf(copy, {"one", "two"}));
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_EQ(outputLines(finished->output), (std::vector<std::string>{"one", "two"}));
}

TEST_F(Win32ProcessesTest, TheExitCodeIsReported) {
  // The code 255 tests the top of the range of a single byte.
  for (const int code : {0, 7, 255}) {
    SCOPED_TRACE(code);
    auto finished = m_processes.run(launchOf("cmd.exe", {"/c", "exit", std::to_string(code)}));
    ASSERT_TRUE(finished) << finished.error().message;
    EXPECT_EQ(finished->exitCode, code);
    EXPECT_FALSE(finished->killed);
  }
}

TEST_F(Win32ProcessesTest, StandardErrorJoinsTheOutputOnlyWhenMerged) {
  // cmd treats "&" as a separator between two commands, and "1>&2" sends the second echo to
  // standard error. Without merging, standard error goes to NUL, so "to-error" must be absent.
  Launch launch = launchOf("cmd.exe", {"/c", "echo", "to-output&", "echo", "to-error", "1>&2"});
  auto separate = m_processes.run(launch);
  ASSERT_TRUE(separate) << separate.error().message;
  EXPECT_NE(separate->output.find("to-output"), std::string::npos) << separate->output;
  EXPECT_EQ(separate->output.find("to-error"), std::string::npos) << separate->output;

  launch.mergeErrors = true;
  auto merged = m_processes.run(launch);
  ASSERT_TRUE(merged) << merged.error().message;
  EXPECT_NE(merged->output.find("to-output"), std::string::npos) << merged->output;
  EXPECT_NE(merged->output.find("to-error"), std::string::npos) << merged->output;
}

TEST_F(Win32ProcessesTest, OutputLargerThanThePipeIsCollectedWhole) {
  const std::string file = fileInFolder("big.txt");
  // Far more than a pipe buffers, so the program blocks unless it is read.
  std::string content;
  // Each line is its number, 1000 dots and CRLF, about 1003 to 1005 bytes, so 256 lines come to
  // roughly 257 KB.
  for (int line = 0; line < 256; ++line) {
    content += std::to_string(line) + std::string(1000, '.') + "\r\n";
  }
  const HANDLE handle =
      CreateFileW(toUtf16(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(handle);
  ASSERT_EQ(written, content.size());

  auto finished = m_processes.run(launchOf("cmd.exe", {"/c", "type", file}));
  ASSERT_TRUE(finished) << finished.error().message;
  // type copies the bytes unchanged, so the whole content must match exactly.
  EXPECT_EQ(finished->output, content);
}

TEST_F(Win32ProcessesTest, TheWorkingFolderIsTheOneGiven) {
  Launch launch = launchOf("cmd.exe", {"/c", "cd"});
  launch.folder = m_folder;
  auto finished = m_processes.run(launch);
  ASSERT_TRUE(finished) << finished.error().message;
  // cd prints the folder followed by CRLF, and outputLines leaves the "\r" on the line.
  EXPECT_EQ(outputLines(finished->output).front(), m_folder + "\r");
}

TEST_F(Win32ProcessesTest, AProgramThatOutrunsItsLimitIsKilled) {
  // Six hundred echoes at the usual one per second would take about ten minutes, far beyond the
  // 200 ms limit.
  Launch launch = launchOf("ping.exe", {"-n", "600", "127.0.0.1"});
  launch.limit = 200ms;
  auto finished = m_processes.run(launch);
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_TRUE(finished->killed);
}

TEST_F(Win32ProcessesTest, AProgramThatEndsWithinItsLimitIsNotKilled) {
  Launch launch = launchOf("cmd.exe", {"/c", "exit", "3"});
  launch.limit = 60s;
  auto finished = m_processes.run(launch);
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_FALSE(finished->killed);
  EXPECT_EQ(finished->exitCode, 3);
}

TEST_F(Win32ProcessesTest, WithoutWaitingTheProgramRunsOnItsOwn) {
  const std::string marker = fileInFolder("started.txt");
  // cmd itself handles the ">" redirection. Since run returns at once, the marker file is the only
  // sign that the program ran.
  Launch launch = launchOf("cmd.exe", {"/c", "echo", "started", ">", marker});
  launch.wait = false;
  auto started = m_processes.run(launch);
  ASSERT_TRUE(started) << started.error().message;
  EXPECT_TRUE(started->output.empty());
  EXPECT_FALSE(started->killed);

  // The program has run once its file exists and it let go of it.
  const auto writtenAndClosed = [&marker] {
    const HANDLE file =
        CreateFileW(toUtf16(marker).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  };
  const HANDLE change = FindFirstChangeNotificationW(
      toUtf16(m_folder).c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
  ASSERT_NE(change, INVALID_HANDLE_VALUE);
  // The 30-second bound keeps the test from hanging if the program never runs.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!writtenAndClosed() && std::chrono::steady_clock::now() < deadline) {
    // A change in the folder wakes the wait; the time-out covers a close that
    // Windows does not report as one.
    WaitForSingleObject(change, 100);
    // The notification is re-armed after each wake, whether it came from a change or from the
    // time-out.
    FindNextChangeNotification(change);
  }
  FindCloseChangeNotification(change);
  EXPECT_TRUE(writtenAndClosed());
}

TEST_F(Win32ProcessesTest, AnUnknownProgramDoesNotStart) {
  // Both the waiting and the non-waiting path must report CreateProcessW's ERROR_FILE_NOT_FOUND as
  // the error code.
  for (const bool wait : {true, false}) {
    SCOPED_TRACE(wait);
    Launch launch = launchOf("kel-no-such-program.exe", {"x"});
    launch.wait = wait;
    auto finished = m_processes.run(launch);
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().code, kel::win::kErrorFileNotFound);
  }
}

}  // namespace
}  // namespace kel::platform::win32
