// The settings file "ZEP.MEM": the remembered table name, index name and all-fields answer, read
// at start and rewritten, through a temporary file and a rename, once the table has opened.
#include "report/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "report/mem_file.h"
#include "report/procedures.h"
#include "runtime/console/errors.h"
#include "runtime/table/file_names.h"

namespace report {
namespace {

constexpr std::string_view kFileName = "ZEP.MEM";
// Step numbers shown in the open-error prompt: the restore and the save steps of the main flow.
constexpr int kRestoreStep = 7;
constexpr int kSaveStep = 11;

settings_testing::RenameFunction rename_function = nullptr;

size_t ReadSome(int fd, char* buffer, size_t size) {
  for (;;) {
    ssize_t got = read(fd, buffer, size);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return 0;  // a read error ends the file like its end would
  }
}

// Writes the whole of `bytes` to `name` by way of a temporary file beside it, so that the old
// file stays as it was unless the new one is complete. Returns 0, or the errno of the failure.
int ReplaceFile(const std::string& name, const std::string& bytes) {
  struct stat old_stat;
  bool exists = stat(name.c_str(), &old_stat) == 0;
  // A settings file that may not be written (read-only) is not replaced behind its back.
  if (exists && faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return errno;

  std::string temp_name(".");
  temp_name += kFileName;
  temp_name += ".XXXXXX";
  int fd = mkstemp(temp_name.data());
  if (fd < 0) return errno;
  int error = 0;
  mode_t mode;
  if (exists && S_ISREG(old_stat.st_mode)) {
    mode = old_stat.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) error = errno;
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno != EINTR) error = errno;
    } else {
      done += static_cast<size_t>(wrote);
    }
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    auto do_rename = rename_function != nullptr ? rename_function : &std::rename;
    if (do_rename(temp_name.c_str(), name.c_str()) != 0) error = errno;
  }
  if (error != 0) unlink(temp_name.c_str());
  return error;
}

}  // namespace

void settings_testing::SetRename(RenameFunction function) { rename_function = function; }

// Sets MS_DBF, MS_INDEX and MS_ALL from the settings file when one exists. A value the file
// lacks, or holds as another type than text, keeps its default (8 blanks, 8 blanks, "Y"), as do
// all three when there is no file. The main flow copies them into MDBF, MINDEX and MALL.
void RestoreSettings(State& s) {
  s.MS_DBF = std::string(8, ' ');
  s.MS_INDEX = std::string(8, ' ');
  s.MS_ALL.assign(1, 'Y');  // not = "Y", on which GCC 12 warns falsely at -O2
  std::optional<std::string> name = table::FindFile(kFileName);
  if (!name) return;
  int fd;
  for (;;) {
    fd = open(name->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) break;
    console::OpenErrorPrompt(s.console, s.PROCNAME, kRestoreStep, *name, errno);
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    mem::ReadRecords([fd](char* buffer, size_t size) { return ReadSome(fd, buffer, size); },
                     [&s](const mem::Record& record) {
                       if (record.type != 'C') return;
                       if (record.name == "MS_DBF") s.MS_DBF = record.text;
                       if (record.name == "MS_INDEX") s.MS_INDEX = record.text;
                       if (record.name == "MS_ALL") s.MS_ALL = record.text;
                     });
  }
  close(fd);
}

// Writes MS_ALL, MS_DBF and MS_INDEX as text records, replacing the settings file (in its
// directory spelling when one exists). A failure asks whether to try again and leaves the old
// file as it was.
void SaveSettings(State& s) {
  std::string bytes = mem::FormatTextRecords(
      {{"MS_ALL", s.MS_ALL}, {"MS_DBF", s.MS_DBF}, {"MS_INDEX", s.MS_INDEX}});
  for (;;) {
    std::string name = table::FindFile(kFileName).value_or(std::string(kFileName));
    int error = ReplaceFile(name, bytes);
    if (error == 0) return;
    console::OpenErrorPrompt(s.console, s.PROCNAME, kSaveStep, name, error);
  }
}

}  // namespace report
