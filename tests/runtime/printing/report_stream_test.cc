// The report stream on the in-memory printer: gathering, partial acceptance, the printer prompt
// for the operation refused first, resending without loss or repetition, console echo.
#include "runtime/printing/report_stream.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/console/errors.h"
#include "runtime/console/memory_terminal.h"
#include "runtime/printing/memory_printer.h"

namespace printing {
namespace {

using console::Console;
using console::MemoryTerminal;
using console::ProgramEnd;
using console::RetryPrompt;
using console::Snapshot;

constexpr OutputTag kRecord{"ZEP", 10};
constexpr OutputTag kHeading{"HEADING", 20};

class StreamTest : public ::testing::Test {
 protected:
  StreamTest() {
    console_ = std::make_unique<Console>(terminal_);
    // The owner's not-ready handler: the printer prompt, as the print run shows it.
    stream_ = std::make_unique<ReportStream>(
        console_->grid(), printer_storage_, terminal_, [this](const OutputTag& tag) {
          RetryPrompt(*console_, tag.procedure, tag.line, "printer not ready");
        });
    stream().SetConsole(false);
    stream().SetPrinter(true);
  }
  ReportStream& stream() { return *stream_; }
  // "AAAA" from the record statement, then "BBBB" from the heading statement.
  void TwoOperations() {
    stream().Append("AAAA", kRecord);
    stream().Append("BBBB", kHeading);
  }

  MemoryTerminal terminal_;
  MemoryPrinter printer_storage_;
  MemoryPrinter* printer_ = &printer_storage_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<ReportStream> stream_;
};

TEST_F(StreamTest, NothingIsSentBeforeFlushAndEverythingAfter) {
  stream().NewLine(kRecord);
  stream().Append("ONE", kRecord);
  EXPECT_EQ(printer_->opens, 0);
  stream().Flush();
  EXPECT_EQ(printer_->bytes, "\r\nONE");
}

TEST_F(StreamTest, PartialAcceptanceLosesAndRepeatsNothing) {
  printer_->chunk = 3;
  for (int i = 0; i < 4; ++i) {
    stream().NewLine(kRecord);
    stream().Append("record " + std::to_string(i), kRecord);
    stream().Flush();
  }
  EXPECT_EQ(printer_->bytes, "\r\nrecord 0\r\nrecord 1\r\nrecord 2\r\nrecord 3");
  EXPECT_EQ(printer_->refusals, 0);
}

struct RefusalCase {
  size_t capacity;
  std::string prompt;
};

class RefusalTest : public StreamTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, PromptNamesTheOperationRefusedFirstAndYResends) {
  printer_->capacity = GetParam().capacity;
  printer_->refusals_at_capacity = 1;
  terminal_.AddKeys({'x', 'Y'});
  TwoOperations();
  stream().Flush();
  EXPECT_EQ(printer_->bytes, "AAAABBBB");
  ASSERT_EQ(terminal_.snapshots().size(), 2u);  // the wait for x, then the wait for Y
  const Snapshot& prompt = terminal_.snapshots()[0];
  std::string row = prompt.RowText(0);
  EXPECT_EQ(row.substr(0, GetParam().prompt.size()), GetParam().prompt);
  EXPECT_EQ(row.substr(65, 12), "Retry? (Y/N)");
  EXPECT_EQ(console_->grid().RowText(0), std::string(80, ' '));  // blanked after Y
  EXPECT_EQ(printer_->resets, 1);
  EXPECT_EQ(printer_->opens, 2);  // reopened for the resend
}

INSTANTIATE_TEST_SUITE_P(
    Positions, RefusalTest,
    ::testing::Values(RefusalCase{1, "Proc ZEP line 10, printer not ready"},
                      RefusalCase{3, "Proc ZEP line 10, printer not ready"},
                      RefusalCase{4, "Proc HEADING line 20, printer not ready"},
                      RefusalCase{7, "Proc HEADING line 20, printer not ready"}));

TEST_F(StreamTest, NEndsTheProgramWithTheMessage) {
  printer_->capacity = 5;
  terminal_.AddKeys({'n'});
  TwoOperations();
  try {
    stream().Flush();
    FAIL() << "no ProgramEnd";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, "Proc HEADING line 20, printer not ready");
  }
  EXPECT_EQ(printer_->bytes, "AAAAB");
}

TEST_F(StreamTest, APrinterThatCannotBeOpenedPromptsAndIsOpenedAgain) {
  printer_->fail_opens = 2;
  terminal_.AddKeys({'y', 'y'});
  TwoOperations();
  stream().Flush();
  EXPECT_EQ(printer_->bytes, "AAAABBBB");
  EXPECT_EQ(terminal_.snapshots().size(), 2u);
  EXPECT_EQ(terminal_.snapshots()[0].RowText(0).substr(0, 35),
            "Proc ZEP line 10, printer not ready");
}

TEST_F(StreamTest, RepeatedRefusalsBringThePromptBackUntilThePrinterTakesTheRest) {
  printer_->chunk = 2;
  printer_->fail_writes = 0;
  printer_->capacity = 6;
  printer_->refusals_at_capacity = 3;
  terminal_.AddKeys({'Y', 'Y', 'Y'});
  TwoOperations();
  stream().NewLine(kHeading);
  stream().Flush();
  EXPECT_EQ(printer_->bytes, "AAAABBBB\r\n");
  EXPECT_EQ(terminal_.snapshots().size(), 3u);
}

TEST_F(StreamTest, WithThePrinterOffNothingIsGathered) {
  stream().SetPrinter(false);
  stream().Append("TEXT", kRecord);
  stream().Flush();
  EXPECT_TRUE(stream().Finish());
  EXPECT_EQ(printer_->bytes, "");
  EXPECT_EQ(printer_->opens, 0);
  EXPECT_EQ(printer_->finishes, 0);  // never opened: nothing to finish
}

TEST_F(StreamTest, ConsoleEchoWritesAtTheScreenCursor) {
  stream().SetConsole(true);
  stream().SetPrinter(false);
  console_->grid().SetCursor(5, 10);
  stream().Append("AB", kRecord);
  stream().NewLine(kRecord);
  stream().Append("C", kRecord);
  EXPECT_EQ(console_->grid().RowText(5).substr(10, 2), "AB");
  EXPECT_EQ(console_->grid().RowText(6).substr(0, 1), "C");
  EXPECT_EQ(console_->grid().Row(), 6);
  EXPECT_EQ(console_->grid().Col(), 1);
}

TEST_F(StreamTest, ConsoleEchoScrollsFromTheLastRow) {
  stream().SetConsole(true);
  console_->grid().Say(1, 0, "SECOND");
  console_->grid().SetCursor(24, 0);
  stream().Append("LAST", kRecord);
  stream().NewLine(kRecord);
  EXPECT_EQ(console_->grid().RowText(0).substr(0, 6), "SECOND");
  EXPECT_EQ(console_->grid().RowText(23).substr(0, 4), "LAST");
  EXPECT_EQ(console_->grid().Row(), 24);
}

TEST_F(StreamTest, FinishFlushesAndClosesThePrinter) {
  TwoOperations();
  EXPECT_TRUE(stream().Finish());
  EXPECT_EQ(printer_->bytes, "AAAABBBB");
  EXPECT_EQ(printer_->finishes, 1);
}

TEST_F(StreamTest, AFailedPrinterCommandIsReportedToTheOwner) {
  printer_->finish_result = false;
  TwoOperations();
  EXPECT_FALSE(stream().Finish());
  EXPECT_EQ(printer_->bytes, "AAAABBBB");
}

}  // namespace
}  // namespace printing
