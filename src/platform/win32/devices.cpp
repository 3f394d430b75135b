/*
 * Opens paths with CreateFileW and returns the handle inside Win32Handle, which owns it through
 * OwnedHandle and turns seek, read, write, flush and device control requests into the matching
 * Win32 calls. Every failure becomes an Error carrying GetLastError's code through systemError.
 * Lengths are clamped to a DWORD, so a caller moving a very large span must check the returned
 * count and go on. Volume names are collected by walking FindFirstVolumeW and FindNextVolumeW.
 */
#include "platform/win32/devices.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/win32/errors.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/utf16.h"

namespace kel::platform::win32 {
namespace {

// ReadFile, WriteFile and DeviceIoControl count in DWORDs; a longer span moves
// only its first 4 GiB - 1 bytes, which the caller sees in the returned count.
DWORD dwordLength(std::size_t size) {
  // Example: a 5 GiB span is cut to MAXDWORD, so one call moves at most 4294967295 bytes.
  return static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
}

class Win32Handle final : public Handle {
 public:
  explicit Win32Handle(OwnedHandle handle) : m_handle(std::move(handle)) {}

  Result<void> seek(std::uint64_t offset) override {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    // Positions are absolute from the start of the file, and the new position is not returned.
    if (!SetFilePointerEx(m_handle.get(), distance, nullptr, FILE_BEGIN)) {
      return systemError(GetLastError());
    }
    return {};
  }

  Result<std::uint32_t> read(std::span<std::byte> into) override {
    DWORD moved = 0;
    if (!ReadFile(m_handle.get(), into.data(), dwordLength(into.size()), &moved, nullptr)) {
      return systemError(GetLastError());
    }
    // For a file, success with zero bytes marks the end, as the test reading at the end expects.
    return moved;
  }

  Result<std::uint32_t> write(std::span<const std::byte> from) override {
    DWORD moved = 0;
    if (!WriteFile(m_handle.get(), from.data(), dwordLength(from.size()), &moved, nullptr)) {
      return systemError(GetLastError());
    }
    return moved;
  }

  Result<void> flush() override {
    if (!FlushFileBuffers(m_handle.get())) return systemError(GetLastError());
    return {};
  }

  Result<std::uint32_t> control(std::uint32_t code, std::span<const std::byte> in,
                                std::span<std::byte> out) override {
    // DeviceIoControl takes a non-const input pointer but does not write through it.
    void* input = in.empty() ? nullptr : const_cast<std::byte*>(in.data());
    void* output = out.empty() ? nullptr : out.data();
    DWORD returned = 0;
    if (!DeviceIoControl(m_handle.get(), code, input, dwordLength(in.size()), output,
                         dwordLength(out.size()), &returned, nullptr)) {
      return systemError(GetLastError());
    }
    return returned;
  }

 private:
  OwnedHandle m_handle;
};

}  // namespace

Result<std::unique_ptr<Handle>> Win32Devices::open(std::string_view path, const OpenMode& mode) {
  OwnedHandle handle(CreateFileW(toUtf16(path).c_str(), mode.access, mode.share, nullptr,
                                 mode.disposition, mode.flags, nullptr));
  if (!handle.valid()) return systemError(GetLastError());
  return std::unique_ptr<Handle>(std::make_unique<Win32Handle>(std::move(handle)));
}

Result<std::vector<std::string>> Win32Devices::volumeNames() {
  // A volume GUID path is 49 characters; MAX_PATH is the documented buffer.
  wchar_t name[MAX_PATH + 1];
  const HANDLE search = FindFirstVolumeW(name, MAX_PATH + 1);
  if (search == INVALID_HANDLE_VALUE) return systemError(GetLastError());
  std::vector<std::string> names;
  do {
    names.push_back(toUtf8(name));
  } while (FindNextVolumeW(search, name, MAX_PATH + 1));
  // A FindNextVolumeW failure with ERROR_NO_MORE_FILES is the normal end; the code is read before
  // FindVolumeClose so that the close cannot change it.
  const DWORD status = GetLastError();
  FindVolumeClose(search);
  if (status != ERROR_NO_MORE_FILES) return systemError(status);
  return names;
}

}  // namespace kel::platform::win32
