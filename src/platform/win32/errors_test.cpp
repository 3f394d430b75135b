/*
 * Checks that systemError keeps the given code and trims the system text to one line with no
 * trailing space, falls back to kel::win::errorText when the system has no text, and that
 * configError keeps the CONFIGRET as its code.
 */
#include "platform/win32/errors.h"

#include <windows.h>

#include <cfgmgr32.h>
#include <gtest/gtest.h>

#include "platform/win_errors.h"

namespace kel::platform::win32 {
namespace {

TEST(Win32Errors, KnownCodesKeepTheirNumberAndGetTheSystemTextOnOneLine) {
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
    SCOPED_TRACE(code);
    const Error error = systemError(code);
    EXPECT_EQ(error.code, code);
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(error.message.find_first_of("\r\n"), std::string::npos) << error.message;
    EXPECT_NE(error.message.back(), ' ');
  }
}

TEST(Win32Errors, ACodeTheSystemHasNoTextForIsStillNamed) {
  // The test expects the system to have no text for this code, so systemError takes its fallback.
  constexpr std::uint32_t kUnknown = 0x2000FFFF;
  const Error error = systemError(kUnknown);
  EXPECT_EQ(error.code, kUnknown);
  EXPECT_EQ(error.message, kel::win::errorText(kUnknown));
}

TEST(Win32Errors, AConfigurationManagerErrorKeepsItsOwnCode) {
  const Error error = configError(CR_NO_SUCH_DEVNODE);
  EXPECT_EQ(error.code, static_cast<std::uint32_t>(CR_NO_SUCH_DEVNODE));
  EXPECT_FALSE(error.message.empty());
  EXPECT_EQ(error.message.find_first_of("\r\n"), std::string::npos) << error.message;
}

}  // namespace
}  // namespace kel::platform::win32
