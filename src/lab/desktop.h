#pragma once
// The desktop session of the lab: scripted answers to Yes/No questions and a
// record of every dialog, clipboard text and elevation request.

#include <deque>
#include <mutex>

#include "lab/journal.h"
#include "platform/platform.h"

namespace kel::lab {

class LabDesktop final : public platform::Desktop {
 public:
  // `answers` are used in order; Yes once they run out.
  LabDesktop(Journal& journal, std::vector<bool> answers, bool elevationAccepted);

  bool askYesNo(std::string_view title, std::string_view text) override;
  void showError(std::string_view title, std::string_view text) override;
  bool copyText(std::string_view text) override;
  std::intptr_t runElevated(std::string_view executable) override;

 private:
  Journal& m_journal;
  std::mutex m_mutex;
  std::deque<bool> m_answers;
  bool m_elevationAccepted;
};

}  // namespace kel::lab
