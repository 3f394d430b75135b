/*
 * Derives a confirmation code from a drive's serial number and checks typed input against it. The
 * code is built from the serial's ASCII letters and digits and falls back to "ERASE". Matching
 * trims the typed text and ignores letter case.
 */
#include "jobs/confirm_code.h"

#include "drives/normalize.h"

namespace kel::jobs {
namespace {

// Only ASCII a to z change; other bytes, including UTF-8 bytes, pass through unchanged and fail
// the letter-or-digit test below.
char upper(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                              : character;
}

}  // namespace

std::string eraseConfirmCode(const drives::Disk& disk) {
  std::string kept;
  for (const char character : disk.serial) {
    const char letter = upper(character);
    if ((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')) kept += letter;
  }
  // With fewer than four characters kept, the fixed word "ERASE" is used instead.
  if (kept.size() < 4) return "ERASE";
  return kept.substr(kept.size() - 4);
}

bool confirmCodeMatches(std::string_view typed, std::string_view code) {
  const std::string trimmed = drives::trim(typed);
  // Lengths are compared after trimming, so inner spaces or extra characters fail.
  if (trimmed.size() != code.size()) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (upper(trimmed[i]) != upper(code[i])) return false;
  }
  return true;
}

}  // namespace kel::jobs
