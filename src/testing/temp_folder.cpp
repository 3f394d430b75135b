#include "testing/temp_folder.h"

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace kel::testing {

// Creates a uniquely named folder under the system temporary directory. mkdtemp fills in the
// XXXXXX part in place.
TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvarnite-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Errors are ignored, so the destructor never throws.
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace kel::testing
