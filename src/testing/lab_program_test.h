#pragma once
// The program serving a lab machine made from a scenario, for one test of its
// routes end to end: a client with the token, and JSON requests whose answer
// status is kept in m_status.

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/running_program.h"
#include "testing/temp_folder.h"

namespace kel::testing {

class LabProgramTest : public ::testing::Test {
 protected:
  explicit LabProgramTest(const nlohmann::json& scenario)
      : m_program{scenarioArgs(m_scenarioFolder, scenario)} {}

  // The answer's body; null, and a failed expectation, when no answer came.
  nlohmann::json get(const std::string& path, const httplib::Params& query = {}) {
    return parsed(m_client->Get(path, query, httplib::Headers{}));
  }
  nlohmann::json post(const std::string& path, const nlohmann::json& body) {
    return parsed(m_client->Post(path, body.dump(), "application/json"));
  }

  // Declared before the program, which is started on the scenario file in it.
  TempFolder m_scenarioFolder;
  RunningProgram m_program;
  std::unique_ptr<httplib::Client> m_client = m_program.client();
  int m_status = 0;

 private:
  static std::vector<std::string> scenarioArgs(const TempFolder& folder,
                                               const nlohmann::json& scenario) {
    const auto file = folder.path() / "bench.json";
    std::ofstream(file) << scenario.dump();
    return {"--lab", file.string()};
  }
  nlohmann::json parsed(const httplib::Result& answer) {
    EXPECT_TRUE(answer);
    if (!answer) return nlohmann::json();
    m_status = answer->status;
    return nlohmann::json::parse(answer->body);
  }
};

}  // namespace kel::testing
