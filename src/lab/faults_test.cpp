// Fault rules that hang: ended by releaseAll, by their duration on the lab
// clock, by unplugging, or by a process's time limit; and rules that fire
// only on the n-th call.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "lab/machine.h"
#include "testing/temp_folder.h"
#include "platform/clocks.h"

namespace kel::lab {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::uint32_t kRead = 0x80000000;
constexpr std::uint32_t kGeometry = 0x000700A0;

// One 8 MiB drive numbered 2 on a manual clock, so every timed hang ends only when a test advances
// lab time.
class LabFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    json scenario = {
        {"drives", json::array({{{"number", 2}, {"serial", "H2"}, {"size", 8 * 1024 * 1024}}})}};
    // The fixture's clock is passed in; m_clock is declared before m_machine, so the machine is
    // destroyed while the clock still exists.
    auto machine = makeMachine(scenario, {.imageFolder = m_folder.path(), .clock = &m_clock});
    ASSERT_TRUE(machine.has_value()) << machine.error().message;
    m_machine = std::move(*machine);
  }
  std::unique_ptr<platform::Handle> openDrive() {
    auto handle = m_machine->platform().devices.open("\\\\.\\PhysicalDrive2", {.access = kRead});
    EXPECT_TRUE(handle.has_value());
    return handle ? std::move(*handle) : nullptr;
  }
  void addFault(const json& rule) {
    const auto added = m_machine->addFault(rule);
    ASSERT_TRUE(added.has_value()) << added.error().message;
  }
  // Waits (in real time, polling) until the worker has reached the hang.
  void waitForHang() {
    // Polls for up to about five seconds of real time; asserting exactly one waiter also catches a
    // test that hung more threads than it meant to.
    for (int i = 0; i < 5000 && m_clock.waiters() == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(m_clock.waiters(), 1);
  }

  testing::TempFolder m_folder;
  platform::ManualClock m_clock;
  std::unique_ptr<Machine> m_machine;
};

// An "io" rule hangs reads, but the geometry request answered from what the driver already knows
// still returns while the drive hangs.
TEST_F(LabFaults, AHungDriveKeepsAnsweringItsSizeUntilReleased) {
  addFault({{"name", "stuck"}, {"disk", 2}, {"on", "io"}, {"action", "hang"}});
  auto handle = openDrive();
  std::vector<std::byte> out(256);
  EXPECT_TRUE(handle->control(kGeometry, {}, out).has_value());

  // The read blocks, so it runs on its own thread while this thread ends the hang.
  auto reading = std::async(std::launch::async, [&handle] {
    std::vector<std::byte> buffer(512);
    return handle->read(buffer);
  });
  waitForHang();
  // A zero wait that times out shows the read is still blocked at the hang, not failed or
  // finished.
  EXPECT_EQ(reading.wait_for(0ms), std::future_status::timeout);
  // The rule gives no error, so once released the read goes on normally and reads all 512 bytes.
  m_machine->releaseAll();
  const auto read = reading.get();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, 512u);

  std::vector<std::byte> again(512);
  // releaseAll also stops the rules present from hanging again, so this second read returns at
  // once.
  EXPECT_TRUE(handle->read(again).has_value()) << "a released rule hangs no more";
  const auto journal = m_machine->journal();
  // A firing rule is journaled as "fault <name> <action>", here "fault stuck hang".
  EXPECT_NE(std::find(journal.begin(), journal.end(), "fault stuck hang"), journal.end());
}

TEST_F(LabFaults, AHangWithADurationEndsOnTheLabClock) {
  // Hangs only the geometry request, for 30 seconds of lab time, and then fails it with error 121.
  addFault({{"disk", 2},
            {"on", "control"},
            {"code", "0x000700A0"},
            {"seconds", 30},
            {"error", 121},
            {"action", "hang"}});
  auto handle = openDrive();

  auto asking = std::async(std::launch::async, [&handle] {
    std::vector<std::byte> out(256);
    return handle->control(kGeometry, {}, out);
  });
  waitForHang();
  // At 29 of 30 seconds the call must still hang; the 20 ms real wait gives the worker time to
  // return if it wrongly woke.
  m_clock.advance(29s);
  EXPECT_EQ(asking.wait_for(20ms), std::future_status::timeout);
  // Lab time now reaches 30 seconds, the hang ends as elapsed, and the call fails with the rule's
  // error.
  m_clock.advance(1s);
  const auto answered = asking.get();
  ASSERT_FALSE(answered.has_value());
  EXPECT_EQ(answered.error().code, 121u);
  EXPECT_EQ(answered.error().message, "The semaphore timeout period has expired.");
}

TEST_F(LabFaults, UnpluggingEndsAHangWithDeviceNotConnected) {
  addFault({{"disk", 2}, {"on", "read"}, {"action", "hang"}});
  auto handle = openDrive();
  auto reading = std::async(std::launch::async, [&handle] {
    std::vector<std::byte> buffer(512);
    return handle->read(buffer);
  });
  waitForHang();
  // Unplugging wakes hung calls; this drive's stop condition now holds, so the read ends and fails
  // with 1167, device not connected.
  ASSERT_TRUE(m_machine->unplug(2).has_value());
  const auto read = reading.get();
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().code, 1167u);
}

// Every rule counts each matching read on its own: the nth-2 rule fires only on read 2, the
// fromNth-4 rule on reads 4 and 5, so codes are 0, 23, 0, 1117, 1117, where 0x45D is 1117.
TEST_F(LabFaults, CountsCallsForNthAndFromNthRules) {
  addFault({{"disk", 2}, {"on", "read"}, {"nth", 2}, {"action", "fail"}, {"error", 23}});
  addFault({{"disk", 2}, {"on", "read"}, {"fromNth", 4}, {"action", "fail"}, {"error", "0x45D"}});
  auto handle = openDrive();
  std::vector<std::byte> buffer(512);
  std::vector<std::uint32_t> codes;
  for (int i = 0; i < 5; ++i) {
    const auto read = handle->read(buffer);
    // 0 stands for a read that succeeded.
    codes.push_back(read ? 0 : read.error().code);
  }
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0, 23, 0, 1117, 1117}));
}

TEST_F(LabFaults, AHungToolIsKilledAtItsTimeLimit) {
  // Matches the tool by name with no disk or op; run() blocks, so it goes on another thread.
  addFault({{"tool", "net"}, {"action", "hang"}});
  auto running = std::async(std::launch::async, [this] {
    return m_machine->platform().processes.run(
        {.program = "net", .args = {"session"}, .limit = 90s});
  });
  waitForHang();
  // Advancing to the process's 90 second limit ends the hang by the limit; run() still succeeds
  // and reports the tool as killed.
  m_clock.advance(90s);
  const auto finished = running.get();
  ASSERT_TRUE(finished.has_value());
  EXPECT_TRUE(finished->killed);
}

TEST_F(LabFaults, AMachineGoingAwayLetsAnAbandonedWorkerFinish) {
  // The first read hangs; nothing in this test releases it except the machine going away.
  addFault({{"disk", 2}, {"on", "io"}, {"action", "hang"}});
  auto handle = openDrive();
  std::atomic<bool> finished{false};
  // The worker sets finished and then closes its handle itself, which is what the machine's
  // destructor waits for.
  std::thread worker([&handle, &finished] {
    std::vector<std::byte> buffer(512);
    EXPECT_TRUE(handle->read(buffer).has_value());
    EXPECT_TRUE(handle->read(buffer).has_value()) << "the machine still answers";
    finished = true;
    handle.reset();
  });
  waitForHang();
  // The destructor calls releaseAll and then waits up to ten seconds for the worker to close its
  // handle, so finished is already true when reset returns.
  m_machine.reset();  // ends the hang, then waits for the handle to close
  EXPECT_TRUE(finished);
  worker.join();
}

TEST_F(LabFaults, RejectsRulesThatDoNotHoldTogether) {
  // Each rule pairs its keys wrongly: nth with fromNth together, a driver error of 0 or 256
  // outside one byte, a misspelt key, a form meant for tools, and so on.
  const json wrong[] = {
      {{"disk", 2}, {"action", "fail"}, {"error", 5}},                        // no "on"
      {{"disk", 2}, {"on", "read"}, {"action", "fail"}},                      // no error
      {{"disk", 2}, {"on", "read"}, {"action", "output"}, {"form", "null"}},  // output is for tools
      {{"tool", "powershell"}, {"action", "output"}, {"form", "sideways"}},   // unknown form
      {{"disk", 2}, {"on", "open"}, {"code", 1}, {"action", "hang"}},         // code on an open
      {{"disk", 2}, {"on", "read"}, {"action", "hang"}, {"nth", 1}, {"fromNth", 2}},
      {{"disk", 2}, {"on", "read"}, {"action", "hang"}, {"delay", 3}},          // misspelt key
      {{"disk", 2}, {"on", "io"}, {"ataCommand", "0xB0"}, {"action", "hang"}},  // needs control
      {{"disk", 2}, {"on", "read"}, {"action", "driverError"}},                 // needs control
      {{"disk", 2}, {"on", "control"}, {"action", "driverError"}, {"error", 0}},
      {{"disk", 2}, {"on", "control"}, {"action", "driverError"}, {"error", 256}},
      {{"disk", 2}, {"on", "control"}, {"action", "reply"}},                    // no form
      {{"disk", 2}, {"on", "control"}, {"action", "reply"}, {"form", "null"}},  // a tool's form
      {{"disk", 2}, {"on", "every"}, {"action", "reply"}, {"form", "zeroLength"}},
  };
  for (const auto& rule : wrong) {
    SCOPED_TRACE(rule.dump());
    const auto added = m_machine->addFault(rule);
    // ASSERT stops at the first accepted rule, so SCOPED_TRACE shows exactly which rule got
    // through.
    ASSERT_FALSE(added.has_value());
    EXPECT_TRUE(added.error().message.starts_with("fault rule: ")) << added.error().message;
  }
}

}  // namespace
}  // namespace kel::lab
