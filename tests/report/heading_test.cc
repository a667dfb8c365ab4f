// The report heading's exact bytes: labels cut or padded to their columns, memo names on lines of
// their own, the underline line, and the endings before anything is printed.
#include <string>

#include <gtest/gtest.h>

#include "runtime/files/memory_file_system.h"
#include "tests/fixtures/fixtures.h"
#include "tests/report/print_harness.h"

namespace {

using print_test::PrintHarness;

// Each test gets its own file system with the three tables written afresh, and the harnesses read
// from it, so nothing is left on disk or carried from one test to another.
class HeadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fields are chosen for their widths: BIRTHDATE has nine letters over an eight-wide date,
    // ACTIVE is a one-wide logical that prints three wide, and the first NOTES memo, "hi", is two
    // characters long.
    fixtures::WriteTable("PEOPLE.DBF",
                         {{"NAME", 'C', 10},
                          {"AGE", 'N', 3},
                          {"ACTIVE", 'L', 1},
                          {"NOTES", 'M', 10},
                          {"CITY", 'C', 8},
                          {"BIRTHDATE", 'D', 8},
                          {"X1", 'C', 1},
                          {"NOTES2", 'M', 10}},
                         {{false, {"Ann", "42", "T", "hi", "Oslo", "19800101", "a", ""}},
                          {false, {"Bob", "7", "F", "", "Rome", "", "b", "z"}}},
                         &memory);
    // These two tables reach a memo width of zero in different ways: EMPTY has no record to
    // measure, while NOMEMO has a first record whose memo is empty.
    fixtures::WriteTable("EMPTY.DBF", {{"NOTES", 'M', 10}, {"NAME", 'C', 10}}, {}, &memory);
    fixtures::WriteTable("NOMEMO.DBF", {{"NOTES", 'M', 10}, {"NAME", 'C', 10}},
                         {{false, {"", "Ann"}}}, &memory);
  }
  // Opens the table in a new harness and returns everything the heading sent to the printer. An
  // unexpected ending is reported with its message, but the bytes so far are still returned and
  // compared.
  std::string HeadingOf(const std::string& dbf, std::vector<std::optional<std::string>> fields) {
    PrintHarness h(memory);
    h.Open(dbf, fields);
    h.Heading();
    EXPECT_FALSE(h.ended) << h.end.message;
    return h.printer->bytes;
  }

  files::MemoryFileSystem memory;
};

// NAME is padded to 10 and ACTIVE is cut to ACT. NOTES is a memo after the first entry, so it
// starts a new line, and CITY follows it there, padded to 8. The underline has runs of 10, 3, 3
// and 8 dashes and none for the memo.
TEST_F(HeadingTest, TheWorkedExample) {
  EXPECT_EQ(HeadingOf("PEOPLE", {"NAME", "AGE", "ACTIVE", "NOTES", "CITY"}),
            "\r\nNAME       AGE ACT\r\nNOTES CITY    \r\n---------- --- --- --------");
}

// An entry of `fields` can be a name, a blank name or nullopt, which is an entry never set. `what`
// labels a failure, since all layouts share one test.
struct Case {
  const char* what;
  const char* dbf;
  std::vector<std::optional<std::string>> fields;
  const char* bytes;
};

// A memo in first place is a column, not a line of its own. Its width comes from the first record:
// "hi" cuts NOTES to NO over two dashes. With width zero only the separating space remains, so
// both the label line and the underline start with a blank.
TEST_F(HeadingTest, Layouts) {
  const Case cases[] = {
      {"one field", "PEOPLE", {"NAME"}, "\r\nNAME      \r\n----------"},
      {"names cut to their columns",
       "PEOPLE",
       {"BIRTHDATE", "X1", "ACTIVE"},
       "\r\nBIRTHDAT X ACT\r\n-------- - ---"},
      {"every later entry a memo",
       "PEOPLE",
       {"AGE", "NOTES", "NOTES2"},
       "\r\nAGE\r\nNOTES\r\nNOTES2\r\n---"},
      {"an empty name leaves no trace",
       "PEOPLE",
       {"NAME", "", "AGE"},
       "\r\nNAME       AGE\r\n---------- ---"},
      {"a blank name too",
       "PEOPLE",
       {"NAME", "   ", "AGE"},
       "\r\nNAME       AGE\r\n---------- ---"},
      {"an unset entry too",
       "PEOPLE",
       {"NAME", std::nullopt, "AGE"},
       "\r\nNAME       AGE\r\n---------- ---"},
      {"names printed as listed",
       "PEOPLE",
       {"name", "age"},
       "\r\nname       age\r\n---------- ---"},
      {"a memo first: the first record's memo width",
       "PEOPLE",
       {"NOTES", "AGE"},
       "\r\nNO AGE\r\n-- ---"},
      {"a memo first, empty in the first record",
       "NOMEMO",
       {"NOTES", "NAME"},
       "\r\n NAME      \r\n ----------"},
      {"an empty table", "EMPTY", {"NOTES", "NAME"}, "\r\n NAME      \r\n ----------"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeadingOf(c.dbf, c.fields), c.bytes) << c.what;
  }
}

// A blank first entry ends the run, while a blank later one is merely skipped, as the layouts
// above show. The count of opens proves that the printer was not even opened.
TEST_F(HeadingTest, AnEmptyFirstEntryEndsTheProgramBeforeAnyOutput) {
  for (const char* first : {"", "  "}) {
    PrintHarness h(memory);
    h.Open("PEOPLE", {first, "NAME"});
    h.Heading();
    EXPECT_TRUE(h.ended);
    EXPECT_EQ(h.end.status, 0);  // the clean ending
    EXPECT_EQ(h.printer->bytes, "");
    EXPECT_EQ(h.printer->opens, 0);
  }
}

// The valid NAME in front does not help: the missing field stops the heading with status 1 and is
// named in the message.
TEST_F(HeadingTest, AFieldTheTableLacksIsAnErrorStop) {
  PrintHarness h(memory);
  h.Open("PEOPLE", {"NAME", "NOSUCH"});
  h.Heading();
  ASSERT_TRUE(h.ended);
  EXPECT_EQ(h.end.status, 1);
  EXPECT_EQ(h.end.message, "Proc HEADING line 4, unknown field NOSUCH");
}

}  // namespace
