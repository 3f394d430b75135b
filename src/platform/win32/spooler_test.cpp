/*
 * Opens a printer name that no spooler knows and checks that the failure carries
 * ERROR_INVALID_PRINTER_NAME and a non-empty message.
 */
#include "platform/win32/spooler.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace kel::platform::win32 {
namespace {

TEST(Win32Spooler, AnUnknownPrinterIsRefusedWithTheWindowsCode) {
  Win32Spooler spooler;
  auto job = spooler.openPrinter("Kelvarnite test printer that does not exist");
  ASSERT_FALSE(job);
  EXPECT_EQ(job.error().code, static_cast<std::uint32_t>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_FALSE(job.error().message.empty());
}

}  // namespace
}  // namespace kel::platform::win32
