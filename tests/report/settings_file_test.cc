// The settings file: the exact bytes written and saves that fail without harming the old file, on
// disk; what is read back and the defaults that mend a damaged file, in the in-memory directory.
#include "report/settings_file.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/flow_run.h"

using namespace std::string_literals;

namespace report {
namespace {

std::string Record(std::string_view name, unsigned char type, std::string data, int b16, int b17) {
  std::string h(32, '\0');
  h.replace(0, name.size(), name);
  h[11] = static_cast<char>(type);
  h[16] = static_cast<char>(b16);
  h[17] = static_cast<char>(b17);
  return h + data;
}

std::string Text(std::string_view name, std::string_view text, unsigned char type = 0xC3) {
  return Record(name, type, std::string(text) + '\0', static_cast<int>(text.size() + 1), 0);
}

const std::string kExample =
    Text("MS_ALL", "Y") + Text("MS_DBF", "CUST    ") + Text("MS_INDEX", "        ") + "\x1a";

// Hidden files the save may have left behind.
std::vector<std::string> TempFiles() {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  while (dirent* e = readdir(dir)) {
    if (std::string_view(e->d_name).starts_with(".ZEP.MEM")) names.push_back(e->d_name);
  }
  closedir(dir);
  return names;
}

// Permissions do not bind root: a test run as root does its work as the unprivileged user
// "nobody" (65534) while this lives, in a scratch directory that user may write to.
class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser() {
    if (geteuid() != 0) return;
    chmod(".", 0777);
    active_ = setegid(65534) == 0 && seteuid(65534) == 0;
  }
  ~AsUnprivilegedUser() { Leave(); }
  // Back to root for good (the files may need root to be changed again).
  void Leave() {
    if (!active_) return;
    if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
    active_ = false;
  }
  bool ok() const { return active_ || geteuid() != 0; }

 private:
  bool active_ = false;
};

// Saves and restores the settings of a run on disk or in the in-memory directory.
class SettingsSteps : public ::testing::Test {
 protected:
  explicit SettingsSteps(bool on_disk) : run(table::IndexKind::kNtx, on_disk ? nullptr : &memory) {}
  void Save(std::string dbf, std::string index, std::string all) {
    run.state.MS_DBF = std::move(dbf);
    run.state.MS_INDEX = std::move(index);
    run.state.MS_ALL = std::move(all);
    EXPECT_FALSE(run.RunStep([](State& s) { SaveSettings(s); }));
  }
  void Restore() {
    run.state.MS_DBF = run.state.MS_INDEX = run.state.MS_ALL = "stale";
    EXPECT_FALSE(run.RunStep([](State& s) { RestoreSettings(s); }));
  }

  files::MemoryFileSystem memory;  // the directory, unless the run is on disk
  flow_test::FlowRun run;
};

// In a scratch directory on disk: how the file is written, replaced and refused.
class SettingsFileTest : public SettingsSteps {
 protected:
  SettingsFileTest() : SettingsSteps(/*on_disk=*/true) {}
  fixtures::ScratchDir dir;
};

// In the in-memory directory: what is read back, and a directory that refuses the save.
class SettingsFileInMemoryTest : public SettingsSteps {
 protected:
  SettingsFileInMemoryTest() : SettingsSteps(/*on_disk=*/false) {}
};

TEST_F(SettingsFileTest, WritesTheExampleExactly) {
  Save("CUST    ", "        ", "Y");
  EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM"), kExample);
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(SettingsFileInMemoryTest, ReadsBackWhatItWrote) {
  Save("ORDERS", "BYDATE12345", "N");  // texts of other lengths keep their own length
  Restore();
  EXPECT_EQ(run.state.MS_DBF, "ORDERS");
  EXPECT_EQ(run.state.MS_INDEX, "BYDATE12345");
  EXPECT_EQ(run.state.MS_ALL, "N");
}

TEST_F(SettingsFileInMemoryTest, NoFileGivesTheDefaults) {
  Restore();
  EXPECT_EQ(run.state.MS_DBF, "        ");
  EXPECT_EQ(run.state.MS_INDEX, "        ");
  EXPECT_EQ(run.state.MS_ALL, "Y");
}

struct RestoreCase {
  const char* what;
  std::string bytes;
  const char* dbf;
  const char* index;
  const char* all;
};

TEST_F(SettingsFileInMemoryTest, RestoreTakesWhatItCanAndMendsTheRest) {
  const std::string blanks = "        ";
  const RestoreCase cases[] = {
      {"the example", kExample, "CUST    ", "        ", "Y"},
      {"plain type letters, no end byte",
       Text("MS_ALL", "N", 'C') + Text("MS_DBF", "ABC     ", 'C') + Text("MS_INDEX", "IX", 'C'),
       "ABC     ", "IX", "N"},
      {"other types and names",
       Record("AMOUNT", 0xCE, "\0\0\0\0\0\0\x29\x40"s, 10, 2) +
           Record("WHEN", 0xC4, "\0\0\0\x80\x43\xB4\x42\x41"s, 1, 0) +
           Record("OK", 0xCC, "\1"s, 1, 0) + Text("MS_DBF", "X       ") + "\x1a",
       "X       ", "        ", "Y"},
      {"a value of another type",
       Record("MS_ALL", 0xCC, "\1"s, 1, 0) + Record("MS_DBF", 0xCE, std::string(8, '\0'), 8, 0) +
           Text("MS_INDEX", "IDX     ") + "\x1a",
       "        ", "IDX     ", "Y"},
      {"a value missing", Text("MS_ALL", "N") + Text("MS_DBF", "CUST    ") + "\x1a", "CUST    ",
       "        ", "N"},
      {"short data",
       Text("MS_ALL", "N") + Text("MS_DBF", "CUST    ") +
           Text("MS_INDEX", "IDX     ").substr(0, 36),
       "CUST    ", "        ", "N"},
      {"lower-case names", Text("ms_all", "N") + "\x1a", "        ", "        ", "N"},
      {"empty file", "", "        ", "        ", "Y"},
      {"garbage", std::string(200, '\xff'), "        ", "        ", "Y"},
  };
  for (const RestoreCase& c : cases) {
    fixtures::WriteBytes("ZEP.MEM", c.bytes, &memory);
    Restore();
    EXPECT_EQ(run.state.MS_DBF, c.dbf) << c.what;
    EXPECT_EQ(run.state.MS_INDEX, c.index) << c.what;
    EXPECT_EQ(run.state.MS_ALL, c.all) << c.what;
    EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM", &memory), c.bytes)
        << c.what;  // reading changes nothing
  }
}

TEST_F(SettingsFileTest, FindsAndKeepsTheDirectorysSpelling) {
  fixtures::WriteBytes("zep.mem", Text("MS_DBF", "LOWER   ") + "\x1a");
  chmod("zep.mem", 0640);
  Restore();
  EXPECT_EQ(run.state.MS_DBF, "LOWER   ");
  Save("CUST    ", "        ", "Y");
  EXPECT_EQ(fixtures::ReadBytes("zep.mem"), kExample);
  EXPECT_NE(access("ZEP.MEM", F_OK), 0);  // no second file beside it
  struct stat st;
  ASSERT_EQ(stat("zep.mem", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its permissions
}

// A file-size limit makes the write itself fail, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { Lift(); }
  void Lift() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_;
  sighandler_t old_handler_;
};

// A save that fails asks nothing: the old file stays whole, no temporary file is left, and the
// reason is kept for standard error.
TEST_F(SettingsFileTest, AFailedSaveKeepsTheOldFileAndSaysWhyWithoutAPrompt) {
  const std::string old = Text("MS_ALL", "N") + Text("MS_DBF", "OLDTABLE") + "\x1a";
  struct Case {
    const char* what;
    std::function<void()> make;  // makes the next save fail
    int error;
  };
  std::optional<FileSizeLimit> limit;
  std::optional<AsUnprivilegedUser> user;
  const Case cases[] = {
      {"a full disk", [&] { limit.emplace(40); }, EFBIG},
      {"a read-only file",
       [&] {
         chmod("ZEP.MEM", 0444);
         user.emplace();
       },
       EACCES},
      {"a directory in the way",
       [&] {
         std::remove("ZEP.MEM");
         ASSERT_EQ(mkdir("ZEP.MEM", 0755), 0);
         fixtures::WriteBytes("ZEP.MEM/keep", "x");
       },
       EISDIR},
  };
  for (const Case& c : cases) {
    fixtures::ScratchDir scratch;
    fixtures::WriteBytes("ZEP.MEM", old);
    c.make();
    if (user && !user->ok()) GTEST_SKIP() << "cannot drop privileges";
    Save("CUST    ", "        ", "Y");
    user.reset();
    limit.reset();
    EXPECT_EQ(run.state.settings_not_saved,
              std::string("ZEP.MEM not saved: ") + std::strerror(c.error))
        << c.what;
    EXPECT_EQ(run.SnapshotWith(0, "open error"), nullptr) << c.what;
    EXPECT_EQ(run.SnapshotWith(0, "Retry?"), nullptr) << c.what;
    if (c.error == EISDIR) {
      EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM/keep"), "x") << c.what;
    } else {
      EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM"), old) << c.what;
    }
    EXPECT_TRUE(TempFiles().empty()) << c.what;
    chmod("ZEP.MEM", 0644);
  }
}

// The note is of the last save: one that succeeds after a failure clears it.
TEST_F(SettingsFileTest, ASaveThatSucceedsClearsTheNote) {
  fixtures::WriteBytes("ZEP.MEM", "old");
  {
    FileSizeLimit limit(40);
    Save("CUST    ", "        ", "Y");
  }
  EXPECT_NE(run.state.settings_not_saved, "");
  Save("CUST    ", "        ", "Y");
  EXPECT_EQ(run.state.settings_not_saved, "");
  EXPECT_EQ(fixtures::ReadBytes("ZEP.MEM"), kExample);
}

TEST_F(SettingsFileInMemoryTest, AReadOnlyDirectoryKeepsTheOldFileAndSaysSo) {
  const std::string old = Text("MS_DBF", "OLDTABLE") + "\x1a";
  memory.Put("ZEP.MEM", old);
  memory.replace_error = EROFS;
  Save("CUST    ", "        ", "Y");
  EXPECT_EQ(run.state.settings_not_saved, "ZEP.MEM not saved: Read-only file system");
  EXPECT_EQ(memory.Get("ZEP.MEM"), old);
  EXPECT_EQ(memory.List("*"), std::vector<std::string>{"ZEP.MEM"});
  EXPECT_TRUE(run.terminal.snapshots().empty());  // nothing was shown
}

TEST_F(SettingsFileTest, AFailedOpenForReadingPromptsAndRetries) {
  fixtures::WriteBytes("ZEP.MEM", kExample);
  chmod("ZEP.MEM", 0);
  AsUnprivilegedUser user;
  ASSERT_TRUE(user.ok());
  run.terminal.on_key = [&user](int key) {
    if (key != 'Y') return;
    user.Leave();
    chmod("ZEP.MEM", 0644);
  };
  run.terminal.AddKeys({'Y'});
  Restore();
  EXPECT_NE(
      run.SnapshotWith(0, "Proc ZEP line 7, open error ZEP.MEM (" + std::to_string(EACCES) + ")"),
      nullptr);
  EXPECT_EQ(run.state.MS_DBF, "CUST    ");
}

TEST_F(SettingsFileTest, ProcedureNameFollowsTheBuild) {
  flow_test::FlowRun ndx(table::IndexKind::kNdx);
  fixtures::WriteBytes("ZEP.MEM", kExample);
  chmod("ZEP.MEM", 0);
  AsUnprivilegedUser user;
  ASSERT_TRUE(user.ok());
  ndx.terminal.AddKeys({'N'});
  EXPECT_TRUE(ndx.RunStep([](State& s) { RestoreSettings(s); }));
  EXPECT_EQ(ndx.end.message,
            "Proc ZEPI line 7, open error ZEP.MEM (" + std::to_string(EACCES) + ")");
}

}  // namespace
}  // namespace report
