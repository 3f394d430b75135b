#pragma once
// Clocks for the seam: the real one for the product, a scaled one for lab runs
// that should pass hours of limits in minutes, and a manual one for tests.

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/platform.h"

namespace kel::platform {

class RealClock final : public Clock {
 public:
  TimePoint now() override;
  std::chrono::system_clock::time_point wallNow() override;
  void sleepFor(std::chrono::nanoseconds duration) override;
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wakeup,
                 TimePoint deadline, const std::function<bool()>& ready) override;
};

// Time runs `factor` times faster than real time, from the moment of creation.
class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(double factor);
  TimePoint now() override;
  std::chrono::system_clock::time_point wallNow() override;
  void sleepFor(std::chrono::nanoseconds duration) override;
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wakeup,
                 TimePoint deadline, const std::function<bool()>& ready) override;

 private:
  std::chrono::steady_clock::time_point toReal(TimePoint scaled) const;
  double m_factor;
  std::chrono::steady_clock::time_point m_realStart;
  std::chrono::system_clock::time_point m_wallStart;
};

// Time stands still until a test calls advance(). Waiters look at the clock
// again every millisecond of real time, so advance() needs no list of them.
class ManualClock final : public Clock {
 public:
  TimePoint now() override;
  std::chrono::system_clock::time_point wallNow() override;
  void sleepFor(std::chrono::nanoseconds duration) override;
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wakeup,
                 TimePoint deadline, const std::function<bool()>& ready) override;

  void advance(std::chrono::nanoseconds by);
  // Number of threads inside sleepFor or waitUntil right now; lets a test wait
  // until a worker has reached its wait before advancing.
  int waiters() const { return m_waiters.load(); }

 private:
  std::atomic<std::int64_t> m_offsetNs{0};
  std::atomic<int> m_waiters{0};
  const std::chrono::system_clock::time_point m_wallStart = std::chrono::system_clock::now();
};

}  // namespace kel::platform
