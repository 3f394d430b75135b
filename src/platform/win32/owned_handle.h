#pragma once
// A kernel handle closed when it goes out of scope.

#include <windows.h>

#include <utility>

namespace kel::platform::win32 {

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : m_handle(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return m_handle; }
  // Both null and INVALID_HANDLE_VALUE mean "no handle": Windows functions
  // disagree on which one they return on failure.
  bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
  void reset() {
    if (valid()) CloseHandle(m_handle);
    m_handle = nullptr;
  }

 private:
  HANDLE m_handle = nullptr;
};

}  // namespace kel::platform::win32
