#pragma once
// The Linux program serving a lab machine, started for one test from a copy of
// the executable in a folder of its own (so its data folder, beside the
// executable, is the test's), with its own temporary folder; quit when the
// test ends.

#include <memory>
#include <string>
#include <vector>

#include <httplib.h>

#include "testing/program_process.h"
#include "testing/temp_folder.h"

namespace kel::testing {

class RunningProgram {
 public:
  // Starts on the demo machine, or with `extraArgs` (for example --lab FILE).
  explicit RunningProgram(const std::vector<std::string>& extraArgs = {});
  ~RunningProgram();

  bool serving() const { return !m_token.empty(); }
  int port() const { return m_port; }
  const std::string& token() const { return m_token; }
  ProgramProcess& process() { return *m_process; }
  const TempFolder& folder() const { return m_folder; }
  // A client for the program; with the token header unless `withToken` is false.
  std::unique_ptr<httplib::Client> client(bool withToken = true) const;

 private:
  TempFolder m_folder;
  int m_port = 0;
  std::string m_token;
  std::unique_ptr<ProgramProcess> m_process;
};

}  // namespace kel::testing
