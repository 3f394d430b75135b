/*
 * Checks that copyText puts text on the clipboard as CF_UNICODETEXT by reading it back through the
 * clipboard API, including an empty string.
 */
#include "platform/win32/desktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/utf16.h"

namespace kel::platform::win32 {
namespace {

std::optional<std::wstring> clipboardText() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::wstring> text;
  // A missing or unlockable entry leaves the result empty, so the comparison with the expected
  // text fails.
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)); chars != nullptr) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

TEST(Win32Desktop, CopiedTextIsOnTheClipboardAsUnicode) {
  Win32Desktop desktop;
  for (const std::string text : {"http://127.0.0.1:47800/", "Gr\u00FC\u00DFe \u20AC", ""}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(desktop.copyText(text));
    EXPECT_EQ(clipboardText(), toUtf16(text));
  }
}

}  // namespace
}  // namespace kel::platform::win32
