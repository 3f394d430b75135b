#include "platform/win32/device_tree.h"

#include <windows.h>

#include <cfgmgr32.h>
#include <gtest/gtest.h>

namespace kel::platform::win32 {
namespace {

// Wine has no device tree: every configuration manager call there answers
// CR_FAILURE. These tests need a real Windows.
bool runningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The root of the device tree exists on every system; its instance ID is fixed.
constexpr std::string_view kRootId = "HTREE\\ROOT\\0";

TEST(Win32DeviceTree, TheRootIsFoundByItsInstanceIdAndHasNoParent) {
  if (runningUnderWine()) GTEST_SKIP() << "wine has no device tree";
  Win32DeviceTree tree;
  auto root = tree.locate(kRootId);
  ASSERT_TRUE(root) << root.error().message;
  auto id = tree.instanceId(*root);
  ASSERT_TRUE(id) << id.error().message;
  EXPECT_EQ(*id, kRootId);
  auto parent = tree.parent(*root);
  ASSERT_FALSE(parent);
  EXPECT_EQ(parent.error().code, static_cast<std::uint32_t>(CR_NO_SUCH_DEVNODE));
}

TEST(Win32DeviceTree, AnUnknownInstanceIdIsNotFound) {
  if (runningUnderWine()) GTEST_SKIP() << "wine has no device tree";
  Win32DeviceTree tree;
  auto node = tree.locate("USB\\VID_FFFF&PID_FFFF\\KELVARNITE-TEST");
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error().code, static_cast<std::uint32_t>(CR_NO_SUCH_DEVNODE));
}

}  // namespace
}  // namespace kel::platform::win32
