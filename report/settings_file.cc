// The settings file "ZEP.MEM": the remembered table name, index name and all-fields answer, read
// at start and rewritten, as one step that leaves the old file whole when it fails, once the table
// has opened.
#include "report/settings_file.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/text.h"
#include "runtime/console/errors.h"
#include "runtime/table/mem_file.h"

namespace report {
namespace {

constexpr std::string_view kFileName = "ZEP.MEM";
// The step number shown in the open-error prompt of the restore step of the main flow.
constexpr int kRestoreStep = 7;

}  // namespace

// Sets MS_DBF, MS_INDEX and MS_ALL from the settings file when one exists. A value the file
// lacks, or holds as another type than text, keeps its default (8 blanks, 8 blanks, "Y"), as do
// all three when there is no file. The main flow copies them into MDBF, MINDEX and MALL.
void RestoreSettings(State& s) {
  s.MS_DBF = std::string(8, ' ');
  s.MS_INDEX = std::string(8, ' ');
  s.MS_ALL.assign(1, 'Y');  // not = "Y", on which GCC 12 warns falsely at -O2
  s.MS_TAG.clear();
  std::optional<std::string> name = s.files.Find(kFileName);
  if (!name) return;
  std::unique_ptr<files::ReadFile> file;
  while (int error = s.files.Open(*name, &file)) {
    console::OpenErrorPrompt(s.console, s.PROCNAME(), kRestoreStep, *name, error);
  }
  uint64_t at = 0;
  table::mem::ReadRecords(
      [&](char* buffer, size_t size) {
        size_t got = file->ReadSome(at, size, buffer);
        at += got;
        return got;
      },
      [&s](const table::mem::Record& record) {
        if (record.type != 'C') return;
        if (record.name == "MS_DBF") s.MS_DBF = record.text;
        if (record.name == "MS_INDEX") s.MS_INDEX = record.text;
        if (record.name == "MS_ALL") s.MS_ALL = record.text;
        if (record.name == "MS_TAG") s.MS_TAG = record.text;
      });
}

// Writes MS_ALL, MS_DBF and MS_INDEX as text records, replacing the settings file (in its
// directory spelling when one exists). The settings are a convenience: a failure (a read-only
// directory, no permission, a full disk) leaves the old file as it was and is only noted in
// settings_not_saved, so that the report prints all the same.
void SaveSettings(State& s) {
  std::vector<std::pair<std::string, std::string>> values = {
      {"MS_ALL", s.MS_ALL}, {"MS_DBF", s.MS_DBF}, {"MS_INDEX", s.MS_INDEX}};
  // The tag only when there is one, so that a file without tags stays what it always was.
  if (!base::IsBlank(s.MS_TAG)) values.emplace_back("MS_TAG", s.MS_TAG);
  std::string bytes = table::mem::FormatTextRecords(std::move(values));
  const std::string name = s.files.Find(kFileName).value_or(std::string(kFileName));
  const int error = s.files.Replace(name, bytes);
  s.settings_not_saved = error == 0 ? "" : name + " not saved: " + std::strerror(error);
}

}  // namespace report
