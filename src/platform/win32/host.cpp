#include "platform/win32/host.h"

#include <windows.h>

#include <bcrypt.h>
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/win32/owned_handle.h"
#include "platform/win32/utf16.h"

namespace kel::platform::win32 {
namespace {

// The final path of an existing file, links resolved; empty when Windows cannot
// tell. GetFinalPathNameByHandleW answers in the "\\?\" form, which is taken
// off again: "\\?\C:\x" becomes "C:\x" and "\\?\UNC\server\x" becomes "\\server\x".
std::wstring finalPath(const std::wstring& path) {
  const OwnedHandle file(CreateFileW(path.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return {};
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(
      file.get(), resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
  if (length >= resolved.size()) {
    resolved.assign(length, L'\0');
    length = GetFinalPathNameByHandleW(file.get(), resolved.data(),
                                       static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
  }
  if (length == 0 || length >= resolved.size()) return {};
  resolved.resize(length);
  constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kLocalPrefix = L"\\\\?\\";
  if (resolved.starts_with(kUncPrefix)) return L"\\\\" + resolved.substr(kUncPrefix.size());
  if (resolved.starts_with(kLocalPrefix)) return resolved.substr(kLocalPrefix.size());
  return resolved;
}

std::optional<std::string> knownFolder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(result)) folder = toUtf8(path);
  // The shell hands out its buffer even when the call fails.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<std::string> Win32Host::executablePath() {
  // GetModuleFileNameW cuts a name that does not fit and then fills the whole
  // buffer, so the buffer grows until the name leaves room.
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  if (length == 0) return std::nullopt;
  path.resize(length);
  const std::wstring resolved = finalPath(path);
  return toUtf8(resolved.empty() ? path : resolved);
}

std::string Win32Host::tempFolder() {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  return toUtf8(std::wstring_view(path, std::min<DWORD>(length, MAX_PATH)));
}

std::optional<std::string> Win32Host::homeFolder() { return knownFolder(FOLDERID_Profile); }

std::optional<std::string> Win32Host::roamingFolder() {
  return knownFolder(FOLDERID_RoamingAppData);
}

std::optional<std::string> Win32Host::environment(std::string_view name) {
  const std::wstring wideName = toUtf16(name);
  // The size counts the terminating zero, so a variable set to "" gives 1.
  DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  while (size > 0) {
    std::wstring value(size, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) break;
    if (length < size) {
      value.resize(length);
      return toUtf8(value);
    }
    // Another thread lengthened the value in between; `length` is its new size.
    size = length;
  }
  return std::nullopt;
}

std::string Win32Host::hostName() {
  DWORD size = 0;
  GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &size);
  std::wstring name(size, L'\0');
  if (size == 0 || !GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &size)) {
    return {};
  }
  name.resize(size);
  return toUtf8(name);
}

void Win32Host::secureRandom(std::span<std::byte> into) {
  while (!into.empty()) {
    const auto chunk =
        static_cast<ULONG>(std::min<std::size_t>(into.size(), std::numeric_limits<ULONG>::max()));
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(into.data()), chunk,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Predictable bytes where secret ones were asked for would be worse than stopping.
    if (!BCRYPT_SUCCESS(status)) std::abort();
    into = into.subspan(chunk);
  }
}

void Win32Host::exitProcess(int status) { ExitProcess(static_cast<UINT>(status)); }

}  // namespace kel::platform::win32
