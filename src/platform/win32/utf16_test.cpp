/*
 * Checks that the UTF-8 and UTF-16 conversions turn each table case into the other form and back
 * without loss, including an embedded zero and a two-unit UTF-16 pair. It also checks that an
 * ill-formed byte comes out as U+FFFD.
 */
#include "platform/win32/utf16.h"

#include <gtest/gtest.h>

namespace kel::platform::win32 {
namespace {

TEST(Win32Utf16, TextSurvivesTheWayThereAndBack) {
  const struct {
    const char* name;
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"empty", "", L""},
      {"ascii", "PhysicalDrive3", L"PhysicalDrive3"},
      {"latin", "Gr\xC3\xBC\xC3\x9F", L"Gr\u00FC\u00DF"},
      {"euro sign", "\xE2\x82\xAC 5", L"\u20AC 5"},
      {"outside the basic plane", "\xF0\x9F\x92\xBE",
       std::wstring{wchar_t(0xD83D), wchar_t(0xDCBE)}},
      {"embedded zero", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    // Tags every failure below with the name of the case that produced it.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toUtf16(c.utf8), c.utf16);
    EXPECT_EQ(toUtf8(c.utf16), c.utf8);
  }
}

TEST(Win32Utf16, IllFormedUtf8BecomesTheReplacementCharacter) {
  EXPECT_EQ(toUtf16("a\xFF"
                    "b"),
            L"a\uFFFDb");
}

}  // namespace
}  // namespace kel::platform::win32
