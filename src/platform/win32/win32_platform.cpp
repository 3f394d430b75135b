/*
 * Gathers the owned services and the clock into one Platform.
 */
#include "platform/win32/win32_platform.h"

namespace kel::platform::win32 {

Platform Win32Platform::platform() {
  return Platform{m_devices, m_deviceTree, m_processes, m_desktop, m_spooler, m_host, m_clock};
}

}  // namespace kel::platform::win32
