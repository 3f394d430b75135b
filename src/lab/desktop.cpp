/*
 * Stands in for the desktop during lab runs: every question, error box, clipboard text and
 * elevation request becomes a journal entry, each Yes/No question takes the next scripted answer,
 * and an elevation request is granted or refused by one fixed setting.
 */
#include "lab/desktop.h"

#include <cstdio>
#include <string>

namespace kel::lab {

namespace {

// ShellExecuteW's answers: above 32 when started, SE_ERR_ACCESSDENIED (5) when
// the user says no to the elevation prompt.
constexpr std::intptr_t kElevatedStarted = 42;
constexpr std::intptr_t kElevationRefused = 5;

}  // namespace

LabDesktop::LabDesktop(Journal& journal, std::vector<bool> answers, bool elevationAccepted)
    : m_journal(journal),
      m_answers(answers.begin(), answers.end()),
      m_elevationAccepted(elevationAccepted) {}

bool LabDesktop::askYesNo(std::string_view title, std::string_view text) {
  // Yes is the answer once the script is used up, so a scenario only needs to list answers up to
  // its last No.
  bool yes = true;
  {
    // The lock guards the answer queue alone; the journal entry and console line are written after
    // it is released.
    std::lock_guard lock(m_mutex);
    if (!m_answers.empty()) {
      yes = m_answers.front();
      m_answers.pop_front();
    }
  }
  const std::string line =
      "asked " + std::string(title) + ": " + std::string(text) + " -> " + (yes ? "yes" : "no");
  m_journal.add("desktop " + line);
  std::printf("lab: %s\n", line.c_str());
  std::fflush(stdout);
  return yes;
}

void LabDesktop::showError(std::string_view title, std::string_view text) {
  m_journal.add("desktop error box " + std::string(title) + ": " + std::string(text));
  std::fprintf(stderr, "lab: error box: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

bool LabDesktop::copyText(std::string_view text) {
  m_journal.add("desktop clipboard " + std::string(text));
  return true;
}

std::intptr_t LabDesktop::runElevated(std::string_view executable) {
  // Started requests report 42, which is one of ShellExecuteW's above-32 success values; refused
  // ones report 5, as a declined prompt would.
  const std::intptr_t result = m_elevationAccepted ? kElevatedStarted : kElevationRefused;
  m_journal.add("desktop run elevated " + std::string(executable) + " -> " +
                std::to_string(result));
  return result;
}

}  // namespace kel::lab
