#pragma once
// What the drive-list PowerShell script prints on a machine with these
// drives: one compressed JSON array of drive objects in ascending number, with
// the script's keys in the script's order, or one of the unusual forms real
// machines produce.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lab/drive_bay.h"
#include "lab/faults.h"

namespace kel::lab {

// One drive object. `systemDrive` is the SystemDrive variable ("C:").
nlohmann::ordered_json driveListRecord(const DriveSpec& drive, std::string_view systemDrive,
                                       bool numericEnums);

// The script's whole standard output, line end included.
std::string driveListOutput(const std::vector<std::shared_ptr<const LabDrive>>& drives,
                            std::string_view systemDrive, OutputForm form);

}  // namespace kel::lab
