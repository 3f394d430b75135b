#pragma once
// The printers of the lab machine: RAW jobs are captured per printer so tests
// can read exactly the bytes a label printer would have received.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "lab/journal.h"
#include "platform/platform.h"

namespace kel::lab {

struct PrintedDocument {
  std::string name;
  std::string dataType;  // "RAW"
  std::string bytes;
};

class LabSpooler final : public platform::Spooler {
 public:
  LabSpooler(Journal& journal, std::vector<std::string> printers);

  // ERROR_INVALID_PRINTER_NAME for a printer the scenario does not have.
  Result<std::unique_ptr<platform::PrintJob>> openPrinter(std::string_view name) override;

  // The finished documents of one printer, oldest first.
  std::vector<PrintedDocument> printed(std::string_view printer) const;
  void store(const std::string& printer, PrintedDocument document);

 private:
  Journal& m_journal;
  std::vector<std::string> m_printers;
  mutable std::mutex m_mutex;
  std::map<std::string, std::vector<PrintedDocument>, std::less<>> m_printed;
};

}  // namespace kel::lab
