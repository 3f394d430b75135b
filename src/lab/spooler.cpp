/*
 * Serves print jobs for a fixed list of printer names. openPrinter journals each attempt and hands
 * back a LabPrintJob, which gathers one document's name, data type and bytes and passes them to
 * store when the document ends. The spooler must outlive its jobs, since they hold references to
 * it and to the journal. m_mutex guards the stored documents.
 */
#include "lab/spooler.h"

#include <algorithm>

namespace kel::lab {

namespace {

constexpr std::uint32_t kErrorInvalidPrinterName = 1801;

class LabPrintJob final : public platform::PrintJob {
 public:
  LabPrintJob(LabSpooler& spooler, Journal& journal, std::string printer)
      : m_spooler(spooler), m_journal(journal), m_printer(std::move(printer)) {}

  Result<void> startDocument(std::string_view name, std::string_view dataType) override {
    // Starting a document drops any bytes of one not yet ended.
    m_document = PrintedDocument{std::string(name), std::string(dataType), {}};
    m_journal.add("spooler " + m_printer + " document " + std::string(name) + " " +
                  std::string(dataType));
    return {};
  }
  void startPage() override {}
  Result<std::uint32_t> write(std::span<const std::byte> bytes) override {
    m_document.bytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    m_journal.add("spooler " + m_printer + " write " + std::to_string(bytes.size()));
    // Every byte is taken, so the full count is reported.
    return static_cast<std::uint32_t>(bytes.size());
  }
  void endPage() override {}
  void endDocument() override {
    m_journal.add("spooler " + m_printer + " end document");
    m_spooler.store(m_printer, std::move(m_document));
    // m_document was moved from, so it is reset for the next document of this job.
    m_document = {};
  }

 private:
  LabSpooler& m_spooler;
  Journal& m_journal;
  std::string m_printer;
  PrintedDocument m_document;
};

}  // namespace

LabSpooler::LabSpooler(Journal& journal, std::vector<std::string> printers)
    : m_journal(journal), m_printers(std::move(printers)) {}

Result<std::unique_ptr<platform::PrintJob>> LabSpooler::openPrinter(std::string_view name) {
  // Only exact names from the scenario's list open.
  if (std::ranges::find(m_printers, name) == m_printers.end()) {
    m_journal.add("spooler open " + std::string(name) + " -> " +
                  std::to_string(kErrorInvalidPrinterName));
    return Error{kErrorInvalidPrinterName, "The printer name is invalid."};
  }
  m_journal.add("spooler open " + std::string(name));
  return std::unique_ptr<platform::PrintJob>(
      std::make_unique<LabPrintJob>(*this, m_journal, std::string(name)));
}

std::vector<PrintedDocument> LabSpooler::printed(std::string_view printer) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_printed.find(printer);
  // A copy made under the lock, so the caller's list does not change as jobs end.
  return found == m_printed.end() ? std::vector<PrintedDocument>{} : found->second;
}

void LabSpooler::store(const std::string& printer, PrintedDocument document) {
  std::lock_guard lock(m_mutex);
  // The printer's list is made on its first document.
  m_printed[printer].push_back(std::move(document));
}

}  // namespace kel::lab
