/*
 * Runs the real Windows platform against the live system: the host, the process service and the
 * clock's reading and waiting.
 */
#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kel::platform::win32 {
namespace {

using namespace std::chrono_literals;

TEST(Win32Platform, HandsOutServicesThatWork) {
  Win32Platform system;
  Platform platform = system.platform();
  EXPECT_FALSE(platform.host.tempFolder().empty());
  Launch launch;
  launch.program = "cmd.exe";
  launch.args = {"/c", "exit", "4"};
  // Starts a real cmd.exe that exits with 4. The process service must report that code, or the
  // error's message shows in the assertion.
  auto finished = platform.processes.run(launch);
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_EQ(finished->exitCode, 4);
}

TEST(Win32Platform, TheClockFollowsRealTime) {
  Win32Platform system;
  Clock& clock = system.platform().clock;
  const auto steadyBefore = std::chrono::steady_clock::now();
  const auto wallBefore = std::chrono::system_clock::now();
  const Clock::TimePoint now = clock.now();
  const auto wallNow = clock.wallNow();
  // The clock's steady reading must fall between two steady_clock readings taken around it, and
  // its wall reading between two system_clock readings.
  EXPECT_GE(now, steadyBefore);
  EXPECT_LE(now, std::chrono::steady_clock::now());
  EXPECT_GE(wallNow, wallBefore);
  EXPECT_LE(wallNow, std::chrono::system_clock::now());
}

TEST(Win32Platform, TheClockWakesAWaiterWhenNotified) {
  Win32Platform system;
  Clock& clock = system.platform().clock;
  std::mutex mutex;
  std::condition_variable wakeup;
  bool ready = false;
  // The notifier may set ready before the wait even starts. The predicate is checked first, so
  // that case still returns true, and the 60 s deadline only bounds a hang.
  std::thread notifier([&] {
    std::lock_guard lock(mutex);
    ready = true;
    wakeup.notify_all();
  });
  std::unique_lock lock(mutex);
  EXPECT_TRUE(clock.waitUntil(lock, wakeup, clock.now() + 60s, [&] { return ready; }));
  lock.unlock();
  notifier.join();
}

TEST(Win32Platform, TheClockGivesUpAtAPassedDeadline) {
  Win32Platform system;
  Clock& clock = system.platform().clock;
  std::mutex mutex;
  std::condition_variable wakeup;
  std::unique_lock lock(mutex);
  // With the deadline already past and a predicate that stays false, waitUntil must return false
  // instead of blocking.
  EXPECT_FALSE(clock.waitUntil(lock, wakeup, clock.now() - 1s, [] { return false; }));
}

}  // namespace
}  // namespace kel::platform::win32
