#pragma once
// A lab machine for one test of the drive models: handles to its drives, fault
// rules added on the way, and a look into its journal.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "lab/machine.h"
#include "platform/clocks.h"
#include "testing/temp_folder.h"

namespace kel::lab {

class LabDriveTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kRead = 0x80000000;
  static constexpr std::uint32_t kReadWrite = 0xC0000000;

  // Builds the machine, on `m_clock` when `manualClock`, else on real time.
  void startMachine(const nlohmann::json& scenario, bool manualClock = false) {
    auto machine = makeMachine(
        scenario, {.imageFolder = m_folder.path(), .clock = manualClock ? &m_clock : nullptr});
    ASSERT_TRUE(machine.has_value()) << machine.error().message;
    m_machine = std::move(*machine);
  }
  std::unique_ptr<platform::Handle> open(int number, std::uint32_t access = kReadWrite) {
    auto handle = m_machine->platform().devices.open(
        "\\\\.\\PhysicalDrive" + std::to_string(number), {.access = access});
    EXPECT_TRUE(handle.has_value());
    return handle ? std::move(*handle) : nullptr;
  }
  void addFault(const nlohmann::json& rule) {
    const auto added = m_machine->addFault(rule);
    ASSERT_TRUE(added.has_value()) << added.error().message;
  }
  bool journalHas(const std::string& line) const {
    const auto lines = m_machine->journal();
    return std::ranges::find(lines, line) != lines.end();
  }

  testing::TempFolder m_folder;
  // Declared before the machine, which uses it until it is destroyed.
  platform::ManualClock m_clock;
  std::unique_ptr<Machine> m_machine;
};

}  // namespace kel::lab
