/*
 * Runs Win32Host against the live system and checks each answer there. It confirms that the
 * executable is this test binary, that the temp and home folders exist and that environment values
 * come back as UTF-8. It also checks that the host has a name and that secureRandom fills its
 * whole buffer.
 */
#include "platform/win32/host.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/win32/utf16.h"

namespace kel::platform::win32 {
namespace {

bool isFolder(const std::string& path) {
  // A path that does not exist yields INVALID_FILE_ATTRIBUTES, which has every bit set, so it is
  // ruled out before the directory bit is tested.
  const DWORD attributes = GetFileAttributesW(toUtf16(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string lowerCase(std::string text) {
  // Each char goes through unsigned char because std::tolower on a negative value is undefined,
  // and UTF-8 bytes above 127 are negative as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

TEST(Win32Host, TheExecutableIsThisTestProgram) {
  const std::optional<std::string> path = Win32Host().executablePath();
  ASSERT_TRUE(path);
  // Lower-casing makes the check pass however the file system spells the file name.
  EXPECT_TRUE(lowerCase(*path).ends_with("\\win_tests.exe")) << *path;
  EXPECT_FALSE(path->starts_with("\\\\?\\")) << *path;
  EXPECT_NE(GetFileAttributesW(toUtf16(*path).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32Host, TheTemporaryAndHomeFoldersExist) {
  Win32Host host;
  EXPECT_TRUE(isFolder(host.tempFolder())) << host.tempFolder();
  const std::optional<std::string> home = host.homeFolder();
  ASSERT_TRUE(home);
  EXPECT_TRUE(isFolder(*home)) << *home;
}

TEST(Win32Host, EnvironmentVariablesAreReadInUtf8) {
  const struct {
    const char* name;
    std::optional<std::wstring> value;  // none: the variable is not set
    std::optional<std::string> expected;
  } cases[] = {
      {"KEL_TEST_PLAIN", L"C:", "C:"},
      {"KEL_TEST_NON_ASCII", L"D:\\Gr\u00FC\u00DFe \u20AC", "D:\\Gr\u00FC\u00DFe \u20AC"},
      {"KEL_TEST_EMPTY", L"", ""},
      {"KEL_TEST_LONG", std::wstring(5000, L'x'), std::string(5000, 'x')},
      {"KEL_TEST_UNSET", std::nullopt, std::nullopt},
  };
  Win32Host host;
  // The empty case tells "set to nothing" apart from the unset case, and the 5000-character case
  // checks that a long value is returned whole.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring name = toUtf16(c.name);
    // A null value deletes the variable, which produces the unset case.
    SetEnvironmentVariableW(name.c_str(), c.value ? c.value->c_str() : nullptr);
    EXPECT_EQ(host.environment(c.name), c.expected);
    // Each variable is removed again so that no case leaks into another test.
    SetEnvironmentVariableW(name.c_str(), nullptr);
  }
}

TEST(Win32Host, TheHostHasAName) { EXPECT_FALSE(Win32Host().hostName().empty()); }

TEST(Win32Host, SecureRandomFillsTheWholeBufferDifferentlyEachTime) {
  Win32Host host;
  std::array<std::byte, 64> first{};
  std::array<std::byte, 64> second{};
  host.secureRandom(first);
  host.secureRandom(second);
  EXPECT_NE(first, second);
  // 64 random bytes end in eight zero bytes once in 2^64 runs.
  const auto zero = std::byte{0};
  // The array was zero-initialised, so a fill that stopped short would leave exactly this tail at
  // zero.
  EXPECT_FALSE(std::all_of(first.end() - 8, first.end(), [&](std::byte b) { return b == zero; }));
}

}  // namespace
}  // namespace kel::platform::win32
