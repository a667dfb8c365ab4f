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

// Three record lines of 4 bytes each: "\r\nR1", "\r\nR2", "\r\nR3".
void ThreeRecords(ReportStream& stream) {
  for (int r = 1; r <= 3; ++r) {
    stream.BeginRecord();
    stream.NewLine(kRecord);
    stream.Append("R" + std::to_string(r), kRecord);
    stream.EndRecord();
  }
}

TEST_F(StreamTest, ARecordCountsAsTakenOnceTheReaderHasReadItsWholeLine) {
  int progress = 0;
  stream().SetProgress([&progress] { ++progress; });
  uint64_t unread = 12;  // the pipe holds everything written
  printer_->unread_script = [&unread] { return unread; };
  ThreeRecords(stream());
  stream().Flush();
  EXPECT_EQ(printer_->bytes.size(), 12u);
  EXPECT_EQ(stream().RecordsTaken(), 0u);
  unread = 5;  // the first line whole, the second begun
  printer_->complete_script = [&unread] {
    return unread == 0 ? Printer::Completion::kDone : Printer::Completion::kBusy;
  };
  // The reader reads the rest while the stream waits for the end of the report.
  int waits = 0;
  printer_->unread_script = [&unread, &waits] {
    if (++waits == 3) unread = 0;
    return unread;
  };
  EXPECT_TRUE(stream().Finish());
  EXPECT_EQ(stream().RecordsTaken(), 3u);
  EXPECT_EQ(progress, 2);  // one line, then the other two together
}

TEST_F(StreamTest, ACommandThatWentAwayGetsTheBytesItDidNotReadAgain) {
  printer_->reset_loses_unread = true;
  printer_->unread = 4;  // "BBBB" waits in the pipe when the command goes away
  int answers = 0;
  printer_->complete_script = [&answers] {
    return ++answers == 1 ? Printer::Completion::kNotReady : Printer::Completion::kDone;
  };
  terminal_.AddKeys({'Y'});
  TwoOperations();
  EXPECT_TRUE(stream().Finish());
  EXPECT_EQ(printer_->bytes, "AAAABBBB");  // "BBBB" lost with the pipe and sent again
  EXPECT_EQ(printer_->resets, 1);
  ASSERT_EQ(terminal_.snapshots().size(), 1u);
  // The prompt names the statement of the first byte the command did not read.
  EXPECT_EQ(terminal_.snapshots()[0].RowText(0).substr(0, 39),
            "Proc HEADING line 20, printer not ready");
}

// Says a key may have arrived once the program has waited `quiet_waits` times for the printer.
class KeyAfterWaits : public MemoryTerminal {
 public:
  int quiet_waits = 0;
  bool InputMayBePending() override { return printer_waits() > quiet_waits; }
};

TEST_F(StreamTest, TheWaitForTheEndOfTheReportRunsUnderTheTimeoutAndAnswersKeys) {
  KeyAfterWaits keys;
  keys.quiet_waits = 3;
  Console console(keys);
  MemoryPrinter printer;
  int prompts = 0;
  ReportStream stream(console.grid(), printer, keys, [&prompts](const OutputTag&) { ++prompts; });
  stream.SetPrinter(true);
  stream.SetConsole(false);
  stream.SetTimeout(1000);
  int busy = 25;  // 2.5 s of waits of 100 ms before the printer has done
  printer.complete_script = [&busy] {
    return --busy > 0 ? Printer::Completion::kBusy : Printer::Completion::kDone;
  };
  stream.Append("TEXT", kRecord);
  // A key is handed back from the wait; the wait goes on when asked again.
  EXPECT_EQ(stream.Complete(/*watch_keys=*/true), ReportStream::Sent::kKeyPending);
  EXPECT_EQ(keys.printer_waits(), 4);
  keys.quiet_waits = 1000;
  EXPECT_EQ(stream.Complete(/*watch_keys=*/true), ReportStream::Sent::kEnough);
  EXPECT_FALSE(stream.Failed());
  EXPECT_EQ(prompts, 2);  // at 1 s and at 2 s of waiting with nothing read
  EXPECT_EQ(printer.finishes, 1);
}

}  // namespace
}  // namespace printing
