/*
 * Each Token raises a count guarded by the mutex while it lives and lowers it when destroyed. When
 * the count reaches zero, the destructor wakes any thread blocked in waitIdle.
 */
#include "lab/activity.h"

namespace kel::lab {

Activity::Token::Token(Activity& activity) : m_activity(&activity) {
  std::lock_guard lock(m_activity->m_mutex);
  ++m_activity->m_active;
}

// The moved-from token is left holding null, so its destructor skips the decrement and each count
// is dropped only once.
Activity::Token::Token(Token&& other) noexcept : m_activity(other.m_activity) {
  other.m_activity = nullptr;
}

Activity::Token::~Token() {
  if (m_activity == nullptr) return;
  std::lock_guard lock(m_activity->m_mutex);
  if (--m_activity->m_active == 0) m_activity->m_idle.notify_all();
}

bool Activity::waitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_mutex);
  return m_idle.wait_for(lock, limit, [this] { return m_active == 0; });
}

}  // namespace kel::lab
