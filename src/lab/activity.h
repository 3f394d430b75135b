#pragma once
// What the lab is still serving: calls in progress and open drive handles.
// The engine abandons a worker whose drive stopped answering; once the hang
// ends, that worker goes on with its handle. A machine waits for such work to
// end before it goes away, so the worker finishes on a live machine instead of
// touching a destroyed one.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kel::lab {

class Activity {
 public:
  // Counts as active from its making until its destruction.
  class Token {
   public:
    explicit Token(Activity& activity);
    ~Token();
    Token(Token&& other) noexcept;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    Token& operator=(Token&&) = delete;

   private:
    Activity* m_activity;
  };

  // True once nothing is active; false when `limit` of real time passed
  // first. Real time, not the lab clock: the work to wait for runs on other
  // threads whatever a test's manual clock shows.
  bool waitIdle(std::chrono::milliseconds limit);

 private:
  std::mutex m_mutex;
  std::condition_variable m_idle;
  int m_active = 0;
};

}  // namespace kel::lab
