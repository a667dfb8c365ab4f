// A printer command's words as its account shows them: a line each, blank lines left out, a cut
// beginning marked, and nothing that could act on the terminal.
#include "runtime/printing/printer_account.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace printing {
namespace {

TEST(PrinterAccountTest, WhatACommandWroteFollowsTheHeadALineEach) {
  struct Case {
    std::string output;
    bool cut;
    std::vector<std::string> lines;
  } cases[] = {
      {"", false, {"head"}},
      {"\n \r\n", false, {"head"}},
      {"lp: Error - No default destination.\n",
       false,
       {"head: lp: Error - No default destination."}},
      {"no line end", false, {"head: no line end"}},
      {"first\r\n\nsecond\n", false, {"head:", "first", "second"}},
      {"of a longer line\nlast\n", true, {"head:", "...of a longer line", "last"}},
      {"bad\x1b[2J\xff\n", false, {"head: bad\\x1B[2J\\xFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(WithOutput("head", c.output, c.cut), c.lines);
  }
}

TEST(PrinterAccountTest, AJobTitleHoldsNoControlByte) {
  EXPECT_EQ(JobTitle("CUSTOMER.DBF"), "CUSTOMER.DBF");
  EXPECT_EQ(JobTitle("CAF\xc3\x89.DBF"), "CAF\xc3\x89.DBF");
  EXPECT_EQ(JobTitle("\x1b]0;x\x07.DBF"), "\\x1B]0;x\\x07.DBF");
}

}  // namespace
}  // namespace printing
