/*
 * Starts the program for one test from its own copy of the executable, on a fresh port, with
 * TMPDIR and XDG_DATA_HOME inside the test folder. It takes the access token from the "serving"
 * line, and it asks the program to quit on destruction. m_folder is declared first, so it is
 * removed only after m_process has stopped the child.
 */
#include "testing/running_program.h"

#include <filesystem>

namespace kel::testing {

RunningProgram::RunningProgram(const std::vector<std::string>& extraArgs)
    : m_port(freeLoopbackPort()) {
  std::filesystem::create_directories(m_folder.path() / "tmp");
  // A copy keeps its data folder (beside the executable) to this test.
  const auto executable = m_folder.path() / "program" / "kelvarnite";
  std::filesystem::create_directories(executable.parent_path());
  std::filesystem::copy_file(KEL_EXECUTABLE, executable);
  std::vector<std::string> args{"--no-browser", "--port", std::to_string(m_port)};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  m_process = std::make_unique<ProgramProcess>(
      args, std::map<std::string, std::string>{
                {"TMPDIR", (m_folder.path() / "tmp").string()},
                {"XDG_DATA_HOME", (m_folder.path() / "data").string()}},
      executable.string());
  // Waits up to 20 s by default. Without this line, the token stays empty and serving() is false.
  if (const auto line = m_process->waitForLine("Kelvarnite is serving")) {
    const auto at = line->find("token=");
    // The token is everything after "token=" to the end of that line; 6 is that marker's length.
    if (at != std::string::npos) m_token = line->substr(at + 6);
  }
}

RunningProgram::~RunningProgram() {
  // A program that never served is not asked to quit; the ProgramProcess destructor kills it
  // instead.
  if (serving()) {
    client()->Post("/api/quit", "{}", "application/json");
    m_process->waitForExit();
  }
}

std::unique_ptr<httplib::Client> RunningProgram::client(bool withToken) const {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", m_port);
  // A read timeout of 60 s lets slow routes finish.
  client->set_read_timeout(std::chrono::seconds(60));
  if (withToken) client->set_default_headers({{"X-Kelvarnite-Token", m_token}});
  return client;
}

}  // namespace kel::testing
