#pragma once
// The lab's object namespace: Windows paths resolved to lab objects. Each kind
// of path is one table entry: physical drives and lettered volumes.

#include <memory>
#include <string_view>

#include "lab/activity.h"
#include "lab/drive_bay.h"
#include "lab/faults.h"
#include "lab/journal.h"
#include "platform/platform.h"

namespace kel::lab {

class LabDevices final : public platform::Devices {
 public:
  LabDevices(DriveBay& bay, Journal& journal, FaultPlan& faults, Activity& activity);

  Result<std::unique_ptr<platform::Handle>> open(std::string_view path,
                                                 const platform::OpenMode& mode) override;
  // Every partition with a file system has a volume, lettered or not.
  Result<std::vector<std::string>> volumeNames() override;

 private:
  Result<std::unique_ptr<platform::Handle>> openPhysicalDrive(std::string_view number,
                                                              const platform::OpenMode& mode);
  // "\\.\C:": the volume with that drive letter on any plugged drive.
  Result<std::unique_ptr<platform::Handle>> openVolume(std::string_view letter,
                                                       const platform::OpenMode& mode);

  struct PathKind {
    std::string_view prefix;  // compared without regard to case, as Windows does
    Result<std::unique_ptr<platform::Handle>> (LabDevices::*open)(std::string_view rest,
                                                                  const platform::OpenMode& mode);
  };
  static const PathKind kPathKinds[];

  DriveBay& m_bay;
  Journal& m_journal;
  FaultPlan& m_faults;
  Activity& m_activity;
};

}  // namespace kel::lab
