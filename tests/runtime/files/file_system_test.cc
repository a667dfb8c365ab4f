// The file system seen by the program: finding names without regard to case, what does not count
// as a file, listing by pattern in directory order, reading, and replacing a file as one step.
// The rules shared by both sides run on the real directory and on the in-memory one alike.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "runtime/console/cell_text.h"
#include "runtime/files/memory_file_system.h"
#include "runtime/files/posix_file_system.h"
#include "runtime/table/file_names.h"
#include "tests/fixtures/fixtures.h"

namespace {

// One side of the seam, with a way to put plain files into it.
struct Side {
  virtual ~Side() = default;
  virtual files::FileSystem& fs() = 0;
  virtual void Put(const std::string& name, const std::string& bytes) = 0;
};

struct DiskSide : Side {
  fixtures::ScratchDir dir;
  files::PosixFileSystem posix;
  files::FileSystem& fs() override { return posix; }
  void Put(const std::string& name, const std::string& bytes) override {
    fixtures::WriteBytes(name, bytes);
  }
};

struct MemorySide : Side {
  files::MemoryFileSystem memory;
  files::FileSystem& fs() override { return memory; }
  void Put(const std::string& name, const std::string& bytes) override { memory.Put(name, bytes); }
};

class FileSystemTest : public testing::TestWithParam<bool> {
 protected:
  FileSystemTest() {
    if (GetParam()) {
      side_ = std::make_unique<MemorySide>();
    } else {
      side_ = std::make_unique<DiskSide>();
    }
  }
  files::FileSystem& fs() { return side_->fs(); }
  void Put(const std::string& name, const std::string& bytes = "x") { side_->Put(name, bytes); }

  std::unique_ptr<Side> side_;
};

TEST_P(FileSystemTest, FindsExactSpellingFirstThenAnyCase) {
  Put("Cust.dbf");
  EXPECT_EQ(fs().Find("CUST.DBF"), "Cust.dbf");
  EXPECT_EQ(fs().Find("cust.dbf"), "Cust.dbf");
  Put("CUST.DBF", "y");
  EXPECT_EQ(fs().Find("CUST.DBF"), "CUST.DBF");
  EXPECT_EQ(fs().Find("Cust.dbf"), "Cust.dbf");
  EXPECT_FALSE(fs().Find("CUST.NTX"));
  EXPECT_FALSE(fs().Find(""));
}

// Names shown as the screen shows them: a name typed as shown finds a file whose characters the
// screen lacks, the same shown form exactly before one in another case, and only once asked to.
TEST_P(FileSystemTest, FindsANameAsItIsShownWhenNamesAreShown) {
  Put("caf\xE9.dbf");                   // Latin-1: shown "caf?.dbf"
  Put("\xE6\x97\xA5.DBF");              // shown "?.DBF"
  Put("\xE6\x9C\xAC.dbf");              // shown "?.dbf"
  Put("caf\xC3\xA9.DBF");               // "café.DBF", shown "caf\x82.DBF"
  Put(".h\xE9.dbf");                    // hidden
  EXPECT_FALSE(fs().Find("caf?.dbf"));  // not yet
  fs().ShowNamesAs(console::CellsOfName);
  EXPECT_EQ(fs().Find("caf?.dbf"), "caf\xE9.dbf");
  EXPECT_EQ(fs().Find("CAF?.DBF"), "caf\xE9.dbf");
  EXPECT_EQ(fs().Find("?.dbf"), "\xE6\x9C\xAC.dbf");  // the exact shown form first
  EXPECT_EQ(fs().Find("?.DBF"), "\xE6\x97\xA5.DBF");
  EXPECT_EQ(fs().Find("caf\xC3\xA9.dbf"), "caf\xC3\xA9.DBF");  // by its characters, any case
  EXPECT_FALSE(fs().Find("??.dbf"));
  EXPECT_FALSE(fs().Find(".h?.dbf"));
  EXPECT_FALSE(fs().Find("x/?.dbf"));
}

TEST_P(FileSystemTest, HiddenNamesPathsAndNulsNameNoFile) {
  Put(".HIDDEN.DBF");
  Put("REAL.DBF");
  EXPECT_FALSE(fs().Find(".HIDDEN.DBF"));
  EXPECT_FALSE(fs().Find(".hidden.dbf"));
  EXPECT_FALSE(fs().Find("./REAL.DBF"));
  EXPECT_FALSE(fs().Find("../REAL.DBF"));
  // A NUL ends the name early for the system: "REAL.DBF" must not be found through it.
  EXPECT_FALSE(fs().Find(std::string("REAL.DBF\0.NTX", 13)));
  EXPECT_EQ(fs().List("*.DBF"), std::vector<std::string>{"REAL.DBF"});
}

TEST_P(FileSystemTest, ListsByPatternWithoutRegardToCase) {
  for (const char* name :
       {"A.DBF", "b.dbf", "C.Dbf", "D.NTX", "E.DBF.BAK", "DBF", "F.DB", "G.DBFX"}) {
    Put(name);
  }
  std::vector<std::string> dbf = fs().List("*.DBF");
  table::SortNames(dbf);
  EXPECT_EQ(dbf, (std::vector<std::string>{"A.DBF", "C.Dbf", "b.dbf"}));
  EXPECT_EQ(fs().List("*.ntx"), std::vector<std::string>{"D.NTX"});
  EXPECT_TRUE(fs().List("*.NDX").empty());
  EXPECT_EQ(fs().List("?.DB?").size(), 3u);
}

TEST_P(FileSystemTest, ReadsByPositionAndRefusesWhatIsNotThere) {
  Put("T.DBF", "abcdef");
  std::unique_ptr<files::ReadFile> file;
  ASSERT_EQ(fs().Open("T.DBF", &file), 0);
  EXPECT_EQ(file->name(), "T.DBF");
  EXPECT_EQ(file->size(), 6u);
  char buffer[8] = {};
  EXPECT_TRUE(file->ReadAt(2, 3, buffer));
  EXPECT_EQ(std::string(buffer, 3), "cde");
  EXPECT_FALSE(file->ReadAt(4, 3, buffer));
  EXPECT_EQ(file->ReadSome(4, 8, buffer), 2u);
  EXPECT_EQ(file->ReadSome(6, 8, buffer), 0u);
  ASSERT_TRUE(file->Map());
  EXPECT_TRUE(file->CopyMapped(1, 2, buffer));
  EXPECT_EQ(std::string(buffer, 2), "bc");
  EXPECT_FALSE(file->CopyMapped(5, 2, buffer));
  EXPECT_EQ(fs().Open("MISSING.DBF", &file), ENOENT);
}

TEST_P(FileSystemTest, ReplaceWritesTheWholeFile) {
  Put("ZEP.MEM", "old");
  ASSERT_EQ(fs().Replace("ZEP.MEM", "new content"), 0);
  std::unique_ptr<files::ReadFile> file;
  ASSERT_EQ(fs().Open("ZEP.MEM", &file), 0);
  std::string bytes(file->size(), '\0');
  ASSERT_TRUE(file->ReadAt(0, bytes.size(), bytes.data()));
  EXPECT_EQ(bytes, "new content");
  EXPECT_EQ(fs().List("*"), std::vector<std::string>{"ZEP.MEM"});  // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Sides, FileSystemTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Memory" : "Disk";
                         });

// Filling a mapping's page tables gives the file's bytes as they are, and a file cut short
// after it was mapped leaves the fill short too: no fault, and the pieces gone read as gone.
TEST(PosixFileSystemTest, FillingAMappingGivesTheBytesAndSurvivesACut) {
  fixtures::ScratchDir dir;
  files::PosixFileSystem fs;
  std::string bytes(256 * 1024 + 100, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  fixtures::WriteBytes("T.DBF", bytes);
  for (bool cut : {false, true}) {
    std::unique_ptr<files::ReadFile> file;
    ASSERT_EQ(fs.Open("T.DBF", &file), 0);
    ASSERT_TRUE(file->Map());
    if (cut) {
      ASSERT_EQ(truncate("T.DBF", 5000), 0);
    }
    file->FillMapping(4);
    char piece[8] = {};
    EXPECT_TRUE(file->CopyMapped(4000, 8, piece));
    EXPECT_EQ(std::string(piece, 8), bytes.substr(4000, 8));
    EXPECT_EQ(file->CopyMapped(200 * 1024, 8, piece), !cut);
    if (!cut) {
      EXPECT_EQ(std::string(piece, 8), bytes.substr(200 * 1024, 8));
    }
  }
}

// Drops a file's pages from the page cache, as after a reboot (where the file system allows it).
void DropFromPageCache(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  fsync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// A mapped file that is not in the page cache is read in on helper threads, from its mapping or
// from a ReadIn before its open (ended, or not, before the open). Filled, the mapping gives the
// file's bytes, also when its fill was ended while it came in (its pages then fault in as they
// are read); a file cut short while it is read in, or closed before the reading has ended, costs
// no fault and no wait.
TEST(PosixFileSystemTest, AMappedFileNotInThePageCacheComesInWhole) {
  fixtures::ScratchDir dir;
  files::PosixFileSystem fs;
  std::string bytes(40 * 1024 * 1024 + 100, '\0');  // more than one helper's share
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i * 7 % 23);
  fixtures::WriteBytes("T.DBF", bytes);
  enum Ending { kRead, kFillEnded, kCut, kClosedAtOnce };
  enum Start { kAtTheMapping, kAheadOfTheOpen, kAheadAndEnded };
  for (Start start : {kAtTheMapping, kAheadOfTheOpen, kAheadAndEnded})
    for (Ending ending : {kRead, kFillEnded, kCut, kClosedAtOnce}) {
      SCOPED_TRACE(testing::Message() << "start " << start << ", ending " << ending);
      if (ending == kCut || start != kAtTheMapping) fixtures::WriteBytes("T.DBF", bytes);
      DropFromPageCache("T.DBF");
      if (start != kAtTheMapping) fs.ReadIn({"T.DBF", "NONE.DBF", "."});
      if (start == kAheadAndEnded) fs.ReadIn({});
      std::unique_ptr<files::ReadFile> file;
      ASSERT_EQ(fs.Open("T.DBF", &file), 0);
      fs.ReadIn({});  // the file opened keeps its reading
      ASSERT_TRUE(file->Map());
      if (ending == kClosedAtOnce) {
        file.reset();
        continue;
      }
      if (ending == kCut) {
        ASSERT_EQ(truncate("T.DBF", 5000), 0);
      }
      if (ending == kFillEnded) file->EndFill();
      file->FillMapping(4);
      for (uint64_t at : {uint64_t{0}, uint64_t{4000}, uint64_t{17} << 20, bytes.size() - 8}) {
        char piece[8] = {};
        const bool held = ending != kCut || at + 8 <= 5000;
        EXPECT_EQ(file->CopyMapped(at, 8, piece), held) << at;
        if (held) {
          EXPECT_EQ(std::string(piece, 8), bytes.substr(at, 8)) << at;
        }
      }
    }
}

// True when every page of the file `name` is in the page cache.
bool WhollyInPageCache(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  const size_t size = static_cast<size_t>(st.st_size);
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + page - 1) / page);
  const bool all =
      mincore(map, size, resident.data()) == 0 &&
      std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
  munmap(map, size);
  return all;
}

// A file read in ahead of its open comes into memory while nothing else is asked of the program.
TEST(PosixFileSystemTest, AFileReadInAheadComesIntoMemoryBeforeItsOpen) {
  fixtures::ScratchDir dir;
  files::PosixFileSystem fs;
  fixtures::WriteBytes("T.DBF", std::string(24 * 1024 * 1024, 'x'));
  DropFromPageCache("T.DBF");
  fs.ReadIn({"T.DBF"});
  bool in = false;
  for (int tries = 0; tries < 3000 && !(in = WhollyInPageCache("T.DBF")); ++tries) usleep(10000);
  EXPECT_TRUE(in);
}

TEST(PosixFileSystemTest, DirectoriesAndDanglingLinksDoNotCountLinksToFilesDo) {
  fixtures::ScratchDir dir;
  files::PosixFileSystem fs;
  ASSERT_EQ(mkdir("DIR.DBF", 0755), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  fixtures::WriteBytes("sub/IN.DBF", "x");
  fixtures::WriteBytes("REAL.DBF", "x");
  ASSERT_EQ(symlink("REAL.DBF", "LINK.DBF"), 0);
  ASSERT_EQ(symlink("NOWHERE.DBF", "DANGLING.DBF"), 0);
  EXPECT_FALSE(fs.Find("DIR.DBF"));
  EXPECT_FALSE(fs.Find("sub/IN.DBF"));
  EXPECT_FALSE(fs.Find("DANGLING.DBF"));
  EXPECT_TRUE(fs.Find("LINK.DBF"));
  std::vector<std::string> listed = fs.List("*.DBF");
  table::SortNames(listed);
  EXPECT_EQ(listed, (std::vector<std::string>{"LINK.DBF", "REAL.DBF"}));
  std::unique_ptr<files::ReadFile> file;
  EXPECT_EQ(fs.Open("DIR.DBF", &file), EISDIR);
}

TEST(PosixFileSystemTest, ListsInDirectoryOrder) {
  fixtures::ScratchDir dir;
  files::PosixFileSystem fs;
  for (int i = 0; i < 30; ++i) fixtures::WriteBytes("T" + std::to_string(i) + ".DBF", "x");
  std::vector<std::string> raw;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    raw.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(fs.List("*.DBF"), raw);
}

TEST(PosixFileSystemTest, WorksInADirectoryOtherThanTheCurrentOne) {
  fixtures::ScratchDir dir;
  ASSERT_EQ(mkdir("there", 0755), 0);
  fixtures::WriteBytes("there/T.DBF", "abc");
  files::PosixFileSystem fs("there");
  EXPECT_EQ(fs.Find("t.dbf"), "T.DBF");
  std::unique_ptr<files::ReadFile> file;
  ASSERT_EQ(fs.Open("T.DBF", &file), 0);
  EXPECT_EQ(file->name(), "T.DBF");  // shown as the directory's own name, without the path
  ASSERT_EQ(fs.Replace("ZEP.MEM", "m"), 0);
  EXPECT_EQ(fixtures::ReadBytes("there/ZEP.MEM"), "m");
}

TEST(MemoryFileSystemTest, RecordsWhatWasOpenedAndFailsWhenAsked) {
  files::MemoryFileSystem fs;
  fs.Put("T.DBF", "abc");
  std::unique_ptr<files::ReadFile> file;
  fs.Open("T.DBF", &file);
  fs.Open("X.DBF", &file);
  EXPECT_EQ(fs.opened, (std::vector<std::string>{"T.DBF", "X.DBF"}));
  fs.replace_error = ENOSPC;
  EXPECT_EQ(fs.Replace("T.DBF", "new"), ENOSPC);
  EXPECT_EQ(fs.Get("T.DBF"), "abc");
  EXPECT_TRUE(fs.replaced.empty());
}

TEST(MemoryFileSystemTest, AnOpenFileKeepsItsBytesWhenReplacedAndSeesACutInPlace) {
  files::MemoryFileSystem fs;
  fs.Put("T.DBF", "abcdef");
  std::unique_ptr<files::ReadFile> first, second;
  ASSERT_EQ(fs.Open("T.DBF", &first), 0);
  fs.Put("T.DBF", "XY");
  char buffer[8];
  EXPECT_TRUE(first->ReadAt(0, 6, buffer));
  EXPECT_EQ(std::string(buffer, 6), "abcdef");

  fs.Put("T.DBF", "abcdef");
  ASSERT_EQ(fs.Open("T.DBF", &second), 0);
  ASSERT_TRUE(second->Map());
  fs.Truncate("T.DBF", 2);
  EXPECT_EQ(second->size(), 6u);  // the size seen when opened
  EXPECT_FALSE(second->ReadAt(0, 6, buffer));
  EXPECT_FALSE(second->CopyMapped(0, 6, buffer));
}

}  // namespace
