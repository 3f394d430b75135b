/*
 * Wraps the configuration manager calls that find a device node by instance ID, step to its
 * parent, read its ID or a registry property, and list the present interfaces of a class. Every
 * failing CONFIGRET becomes an Error through configError, which keeps the CONFIGRET as the code.
 * Property and interface-list reads first ask for a size, then read into a buffer of that size.
 */
#include "platform/win32/device_tree.h"

#include <windows.h>

#include <cfgmgr32.h>

#include <algorithm>

#include "platform/win32/errors.h"
#include "platform/win32/utf16.h"

namespace kel::platform::win32 {
namespace {

// Copies field by field into the Windows GUID layout, with the bytes of data4 going into Data4.
GUID toGuid(const Guid& guid) {
  GUID windows{};
  windows.Data1 = guid.data1;
  windows.Data2 = guid.data2;
  windows.Data3 = guid.data3;
  std::copy(guid.data4.begin(), guid.data4.end(), windows.Data4);
  return windows;
}

// Splits a REG_MULTI_SZ list: strings ended by a zero, the list by an empty one.
std::vector<std::string> splitMultiString(const std::wstring& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // The loop ends at the empty string that closes the list, or at the buffer's end when no zero is
  // found, since min turns npos into the size. Example: L"a\0bc\0\0" gives "a" (start 0, end 1),
  // then "bc" (start 2, end 4), then stops at start 5.
  while (start < list.size() && list[start] != L'\0') {
    const std::size_t end = std::min(list.find(L'\0', start), list.size());
    items.push_back(toUtf8(std::wstring_view(list).substr(start, end - start)));
    start = end + 1;
  }
  return items;
}

}  // namespace

Result<DevNode> Win32DeviceTree::locate(std::string_view instanceId) {
  std::wstring id = toUtf16(instanceId);
  DEVINST node = 0;
  const CONFIGRET status = CM_Locate_DevNodeW(&node, id.data(), CM_LOCATE_DEVNODE_NORMAL);
  if (status != CR_SUCCESS) return configError(status);
  return DevNode{node};
}

Result<DevNode> Win32DeviceTree::parent(DevNode node) {
  DEVINST parentNode = 0;
  const CONFIGRET status = CM_Get_Parent(&parentNode, node, 0);
  if (status != CR_SUCCESS) return configError(status);
  return DevNode{parentNode};
}

Result<std::string> Win32DeviceTree::instanceId(DevNode node) {
  // MAX_DEVICE_ID_LEN bounds every instance ID, so one call with that room is enough.
  wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
  const CONFIGRET status = CM_Get_Device_IDW(node, id, MAX_DEVICE_ID_LEN + 1, 0);
  if (status != CR_SUCCESS) return configError(status);
  return toUtf8(id);
}

Result<std::vector<std::byte>> Win32DeviceTree::property(DevNode node, std::uint32_t drp) {
  ULONG size = 0;
  CONFIGRET status = CM_Get_DevNode_Registry_PropertyW(node, drp, nullptr, nullptr, &size, 0);
  // Success on the size query, made without a buffer, is returned as a property of no bytes; any
  // status other than CR_BUFFER_SMALL is a failure.
  if (status == CR_SUCCESS) return std::vector<std::byte>{};
  if (status != CR_BUFFER_SMALL) return configError(status);
  std::vector<std::byte> value(size);
  status = CM_Get_DevNode_Registry_PropertyW(node, drp, nullptr, value.data(), &size, 0);
  if (status != CR_SUCCESS) return configError(status);
  // The second call writes the bytes it stored into size, which can be fewer than were allocated.
  value.resize(size);
  return value;
}

Result<std::vector<std::string>> Win32DeviceTree::interfacePaths(const Guid& interfaceClass,
                                                                 std::string_view deviceId) {
  GUID classGuid = toGuid(interfaceClass);
  std::wstring id = toUtf16(deviceId);
  // The list can grow between the size query and the read when a device
  // arrives; then the read reports CR_BUFFER_SMALL and both are asked again.
  CONFIGRET status = CR_BUFFER_SMALL;
  std::wstring list;
  while (status == CR_BUFFER_SMALL) {
    ULONG length = 0;
    status = CM_Get_Device_Interface_List_SizeW(&length, &classGuid, id.data(),
                                                CM_GET_DEVICE_INTERFACE_LIST_PRESENT);
    if (status != CR_SUCCESS) return configError(status);
    list.assign(length, L'\0');
    status = CM_Get_Device_Interface_ListW(&classGuid, id.data(), list.data(), length,
                                           CM_GET_DEVICE_INTERFACE_LIST_PRESENT);
  }
  if (status != CR_SUCCESS) return configError(status);
  return splitMultiString(list);
}

}  // namespace kel::platform::win32
