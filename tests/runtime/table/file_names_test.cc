// File-name services: forming names, finding them without regard to case, what does not count
// as a file, listing by pattern, and the sort order of the file lists.
#include "runtime/table/file_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/fixtures/fixtures.h"

namespace {

using table::FileExists;
using table::FindFile;
using table::FormFileName;
using table::ListFiles;
using table::SortNames;

struct FormCase {
  std::string name, extension, expected;
};

class FormTest : public testing::TestWithParam<FormCase> {};

TEST_P(FormTest, Forms) {
  EXPECT_EQ(FormFileName(GetParam().name, GetParam().extension), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormTest,
    testing::Values(FormCase{"CUST", ".DBF", "CUST.DBF"}, FormCase{"CUST    ", ".DBF", "CUST.DBF"},
                    FormCase{"  CUST  ", ".NTX", "CUST.NTX"},
                    FormCase{"CUST.DBF", ".DBF", "CUST.DBF"},
                    FormCase{"CUST.TXT", ".DBF", "CUST.TXT"}, FormCase{"CUST.D", ".DBF", "CUST.D"},
                    FormCase{"CUST.DBFX", ".DBF", "CUST.DBF"},
                    FormCase{"CUST.", ".DBF", "CUST.DBF"}, FormCase{"cust", ".NDX", "cust.NDX"}));

TEST(FileNamesTest, FindsExactSpellingFirstThenAnyCase) {
  fixtures::ScratchDir dir;
  fixtures::WriteBytes("Cust.dbf", "x");
  EXPECT_EQ(FindFile("CUST.DBF"), "Cust.dbf");
  EXPECT_EQ(FindFile("cust.dbf"), "Cust.dbf");
  EXPECT_TRUE(FileExists("CuSt.DbF"));
  fixtures::WriteBytes("CUST.DBF", "y");
  EXPECT_EQ(FindFile("CUST.DBF"), "CUST.DBF");
  EXPECT_EQ(FindFile("Cust.dbf"), "Cust.dbf");
  EXPECT_FALSE(FileExists("CUST.NTX"));
  EXPECT_FALSE(FileExists(""));
}

TEST(FileNamesTest, HiddenFilesDirectoriesAndSlashesDoNotCount) {
  fixtures::ScratchDir dir;
  fixtures::WriteBytes(".HIDDEN.DBF", "x");
  ASSERT_EQ(mkdir("DIR.DBF", 0755), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  fixtures::WriteBytes("sub/IN.DBF", "x");
  fixtures::WriteBytes("REAL.DBF", "x");
  ASSERT_EQ(symlink("REAL.DBF", "LINK.DBF"), 0);
  ASSERT_EQ(symlink("NOWHERE.DBF", "DANGLING.DBF"), 0);
  EXPECT_FALSE(FileExists(".HIDDEN.DBF"));
  EXPECT_FALSE(FileExists(".hidden.dbf"));
  EXPECT_FALSE(FileExists("DIR.DBF"));
  EXPECT_FALSE(FileExists("sub/IN.DBF"));
  EXPECT_FALSE(FileExists("./REAL.DBF"));
  EXPECT_FALSE(FileExists("DANGLING.DBF"));
  EXPECT_TRUE(FileExists("LINK.DBF"));
  // A NUL ends the name early for the system: "REAL.DBF" must not be found through it.
  EXPECT_FALSE(FindFile(std::string("REAL.DBF\0.NTX", 13)).has_value());
  std::vector<std::string> listed = ListFiles("*.DBF");
  SortNames(listed);
  EXPECT_EQ(listed, (std::vector<std::string>{"LINK.DBF", "REAL.DBF"}));
}

TEST(FileNamesTest, ListsByPatternWithoutRegardToCase) {
  fixtures::ScratchDir dir;
  for (const char* name :
       {"A.DBF", "b.dbf", "C.Dbf", "D.NTX", "E.DBF.BAK", "DBF", "F.DB", "G.DBFX"}) {
    fixtures::WriteBytes(name, "x");
  }
  std::vector<std::string> dbf = ListFiles("*.DBF");
  SortNames(dbf);
  EXPECT_EQ(dbf, (std::vector<std::string>{"A.DBF", "C.Dbf", "b.dbf"}));
  EXPECT_EQ(ListFiles("*.ntx"), std::vector<std::string>{"D.NTX"});
  EXPECT_TRUE(ListFiles("*.NDX").empty());
  std::vector<std::string> one = ListFiles("?.DB?");
  EXPECT_EQ(one.size(), 3u);
}

TEST(FileNamesTest, ListsInDirectoryOrder) {
  fixtures::ScratchDir dir;
  for (int i = 0; i < 30; ++i) fixtures::WriteBytes("T" + std::to_string(i) + ".DBF", "x");
  std::vector<std::string> listed = ListFiles("*.DBF");
  std::vector<std::string> raw;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    raw.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(listed, raw);
}

TEST(FileNamesTest, SortsByCharacterCodeShorterFirst) {
  std::vector<std::string> names = {"b",   "B",     "AB",     "A",        "a",
                                    "ABC", "A.DBF", "A1.DBF", "\xE9.DBF", ""};
  SortNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"", "A", "A.DBF", "A1.DBF", "AB", "ABC", "B", "a", "b",
                                             "\xE9.DBF"}));
}

}  // namespace
