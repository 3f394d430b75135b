/*
 * Implements the three Clock backends: RealClock forwards to steady_clock, system_clock and the
 * standard waits; ScaledClock stretches elapsed real time by a factor counted from its creation
 * and maps scaled deadlines back to real ones; ManualClock reports only time added by advance()
 * and makes its waits poll every real millisecond.
 */
#include "platform/clocks.h"

#include <thread>

namespace kel::platform {

using std::chrono::duration_cast;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

Clock::TimePoint RealClock::now() { return steady_clock::now(); }
system_clock::time_point RealClock::wallNow() { return system_clock::now(); }
void RealClock::sleepFor(nanoseconds duration) { std::this_thread::sleep_for(duration); }
bool RealClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wakeup,
                          TimePoint deadline, const std::function<bool()>& ready) {
  return wakeup.wait_until(lock, deadline, ready);
}

ScaledClock::ScaledClock(double factor)
    : m_factor(factor), m_realStart(steady_clock::now()), m_wallStart(system_clock::now()) {}

// With factor 60, two real seconds after creation now() is 120 seconds past m_realStart, which
// also serves as the scaled origin.
Clock::TimePoint ScaledClock::now() {
  const auto real = steady_clock::now() - m_realStart;
  return m_realStart + duration_cast<nanoseconds>(real * m_factor);
}

system_clock::time_point ScaledClock::wallNow() {
  return m_wallStart + duration_cast<system_clock::duration>(now() - m_realStart);
}

// Inverse of now(): at factor 60 a scaled deadline 120 s past the start maps to 2 real seconds, a
// deadline the condition variable can wait on.
steady_clock::time_point ScaledClock::toReal(TimePoint scaled) const {
  const auto sinceStart = scaled - m_realStart;
  return m_realStart + duration_cast<nanoseconds>(sinceStart / m_factor);
}

void ScaledClock::sleepFor(nanoseconds duration) {
  std::this_thread::sleep_for(duration_cast<nanoseconds>(duration / m_factor));
}

bool ScaledClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wakeup,
                            TimePoint deadline, const std::function<bool()>& ready) {
  return wakeup.wait_until(lock, toReal(deadline), ready);
}

// Time starts at the steady_clock epoch, not the present, and moves only through advance().
Clock::TimePoint ManualClock::now() { return TimePoint(nanoseconds(m_offsetNs.load())); }

system_clock::time_point ManualClock::wallNow() {
  return m_wallStart + duration_cast<system_clock::duration>(nanoseconds(m_offsetNs.load()));
}

void ManualClock::advance(nanoseconds by) { m_offsetNs += by.count(); }

// Polls every real millisecond until advance() has moved the offset to the target; without an
// advance the thread stays here.
void ManualClock::sleepFor(nanoseconds duration) {
  ++m_waiters;
  const auto until = now() + duration;
  while (now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  --m_waiters;
}

// ready() is tested before any wait, so a condition that already holds returns true even after the
// deadline; each wait_for releases the lock for up to a millisecond.
bool ManualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wakeup,
                            TimePoint deadline, const std::function<bool()>& ready) {
  ++m_waiters;
  bool done = ready();
  while (!done && now() < deadline) {
    wakeup.wait_for(lock, std::chrono::milliseconds(1));
    done = ready();
  }
  --m_waiters;
  return done;
}

}  // namespace kel::platform
