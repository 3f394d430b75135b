#include "platform/win32/desktop.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "platform/win32/utf16.h"

namespace kel::platform::win32 {

// The program has no window of its own, so its boxes have no owner and ask to
// come to the front: otherwise they could open behind the browser unseen.
bool Win32Desktop::askYesNo(std::string_view title, std::string_view text) {
  return MessageBoxW(nullptr, toUtf16(text).c_str(), toUtf16(title).c_str(),
                     MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND) == IDYES;
}

void Win32Desktop::showError(std::string_view title, std::string_view text) {
  MessageBoxW(nullptr, toUtf16(text).c_str(), toUtf16(title).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

bool Win32Desktop::copyText(std::string_view text) {
  const std::wstring wide = toUtf16(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  // The clipboard owns the memory once SetClipboardData accepts it.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return false;
  void* target = GlobalLock(memory);
  if (target == nullptr) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(target, wide.c_str(), bytes);
  GlobalUnlock(memory);

  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    return false;
  }
  const bool placed = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!placed) GlobalFree(memory);
  return placed;
}

std::intptr_t Win32Desktop::runElevated(std::string_view executable) {
  const HINSTANCE result = ShellExecuteW(nullptr, L"runas", toUtf16(executable).c_str(), nullptr,
                                         nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<std::intptr_t>(result);
}

}  // namespace kel::platform::win32
