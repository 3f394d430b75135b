/*
 * Table tests for the erase confirmation code. The first table shows how serials reduce to their
 * last four ASCII letters and digits, and when the "ERASE" fallback applies. The second shows that
 * matching ignores surrounding white space and letter case, while inner spaces, missing or extra
 * characters, and trailing punctuation make the match fail.
 */
#include "jobs/confirm_code.h"

#include <gtest/gtest.h>

namespace kel::jobs {
namespace {

TEST(ConfirmCode, LastFourLettersAndDigitsOfTheSerialElseERASE) {
  const struct {
    const char* serial;
    const char* code;
  } cases[] = {
      {"s/n: 12-ab 9z", "AB9Z"},  // from SN12AB9Z
      {"a-1", "ERASE"},           // only two characters remain
      {"", "ERASE"},
      {" .-/ ", "ERASE"},
      {"abcd", "ABCD"},
      {"WD-WCC6Y1KS2U0A", "2U0A"},
      {"0025_38B5_11A2_4C7E.", "4C7E"},
      {"caf\xC3\xA9 12", "AF12"},  // letters outside A to Z are dropped
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.serial);
    // Only the serial is set, so the code depends on nothing else in the Disk.
    EXPECT_EQ(eraseConfirmCode(drives::Disk{.serial = testCase.serial}), testCase.code);
  }
}

TEST(ConfirmCode, TypedCodeIsTrimmedAndItsLetterCaseIgnored) {
  const struct {
    const char* typed;
    const char* code;
    bool matches;
  } cases[] = {
      {"AB9Z", "AB9Z", true},   {" ab9z ", "AB9Z", true}, {"\tAb9Z\n", "AB9Z", true},
      {"erase", "ERASE", true}, {"AB9", "AB9Z", false},   {"AB9ZX", "AB9Z", false},
      {"AB 9Z", "AB9Z", false}, {"", "AB9Z", false},      {"AB9Z.", "AB9Z", false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.typed);
    // The typed text is trimmed before matching, but the code is not, so the code must already be
    // exact.
    EXPECT_EQ(confirmCodeMatches(testCase.typed, testCase.code), testCase.matches);
  }
}

}  // namespace
}  // namespace kel::jobs
