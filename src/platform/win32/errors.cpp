#include "platform/win32/errors.h"

#include <windows.h>

#include <string>

#include "platform/win32/utf16.h"
#include "platform/win_errors.h"

namespace kel::platform::win32 {

Error systemError(std::uint32_t code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return Error{code, kel::win::errorText(code)};
  std::wstring message(text, length);
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return Error{code, toUtf8(message)};
}

Error configError(std::uint32_t configRet) {
  // CM_MapCrToWin32Err came with Windows 8 and is missing from some
  // configuration managers (wine's among them); importing it would keep the
  // whole program from loading there, so it is looked up instead.
  using MapToWin32 = DWORD(WINAPI*)(DWORD configRet, DWORD fallback);
  static const auto mapToWin32 = [] {
    const HMODULE module = GetModuleHandleW(L"cfgmgr32.dll");
    FARPROC found = module != nullptr ? GetProcAddress(module, "CM_MapCrToWin32Err") : nullptr;
    return reinterpret_cast<MapToWin32>(reinterpret_cast<void*>(found));
  }();
  if (mapToWin32 == nullptr) {
    return Error{configRet, "Configuration manager error " + std::to_string(configRet) + "."};
  }
  return Error{configRet, systemError(mapToWin32(configRet, ERROR_GEN_FAILURE)).message};
}

}  // namespace kel::platform::win32
