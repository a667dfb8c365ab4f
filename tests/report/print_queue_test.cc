// The print run through the printer queue, in memory: a printer that takes bytes in pieces of
// every size, is busy (takes nothing) at many places, refuses now and then; an operator who
// presses Esc at chosen moments and answers the question Y or N. Whatever happens, the paper is
// the report (after N), or its heading, its first whole record lines and the final CR LF (after
// Y); the printer prompt comes after a silence as long as the timeout; and the percentage never
// runs ahead of what the printer took.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/print_run.h"
#include "report/state.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/memory_terminal.h"
#include "runtime/console/program_end.h"
#include "runtime/files/memory_file_system.h"
#include "runtime/printing/memory_printer.h"
#include "tests/fixtures/fixtures.h"

namespace {

constexpr int kRecords = 300;
constexpr int kPrinted = kRecords - kRecords / 17;  // every 17th record is deleted

// Q.DBF: NAME C(12), QTY N(5) and a logical; no memo, so that the report's lines are exactly its
// CR LF pieces.
void WriteTable(files::MemoryFileSystem& memory) {
  std::vector<fixtures::Row> rows;
  for (int r = 1; r <= kRecords; ++r) {
    rows.push_back({r % 17 == 0, {"name " + std::to_string(r), std::to_string(r * 3), "T"}});
  }
  fixtures::WriteTable("Q.DBF", {{"NAME", 'C', 12}, {"QTY", 'N', 5}, {"OK", 'L', 1}}, rows,
                       &memory);
}

// Esc pressed once the printer has taken `at_bytes` bytes, and the answer to the question.
struct Cancel {
  size_t at_bytes;
  char answer;
};

// The operator at the keyboard: presses Esc as `cancels` say, answers the cancel question as
// they say and every printer prompt with Y. Keeps, for each picture shown, how many bytes the
// printer had taken by then, and the bytes taken when each question was answered.
class Operator : public console::MemoryTerminal {
 public:
  explicit Operator(const printing::MemoryPrinter& printer) : printer_(printer) {}

  std::vector<Cancel> cancels;  // in order of at_bytes
  std::vector<size_t> taken_shown;
  std::vector<size_t> taken_at_answer;
  int prompts = 0;

  void Show(const console::CellGrid& grid) override {
    MemoryTerminal::Show(grid);
    taken_shown.push_back(printer_.bytes.size());
  }
  bool InputMayBePending() override { return EscDue(); }
  int ReadKey(bool wait) override {
    if (!wait) {
      if (!EscDue()) return 0;
      esc_given_ = true;
      return console::key::kEsc;
    }
    const console::Snapshot& shown = LastSnapshot();
    if (shown.RowText(0).find("printer not ready") != std::string::npos) {
      ++prompts;
      return 'Y';
    }
    if (esc_given_ && shown.RowText(21).find("CANCEL this report") != std::string::npos) {
      esc_given_ = false;
      taken_at_answer.push_back(printer_.bytes.size());
      // The next Esc comes after the box is gone (one typed while it is up is discarded): once
      // the printer has taken more.
      for (size_t later = next_ + 1; later < cancels.size(); ++later) {
        cancels[later].at_bytes = std::max(cancels[later].at_bytes, printer_.bytes.size() + 1);
      }
      return cancels[next_++].answer;
    }
    throw console::ProgramEnd{console::kScriptRanOut, "nothing to answer"};
  }

 private:
  bool EscDue() const {
    return !esc_given_ && next_ < cancels.size() &&
           printer_.bytes.size() >= cancels[next_].at_bytes;
  }
  const printing::MemoryPrinter& printer_;
  size_t next_ = 0;
  bool esc_given_ = false;
};

// One print run of Q with all fields on the operator's terminal and the scripted printer.
struct PrintOnce {
  PrintOnce(files::MemoryFileSystem& memory, size_t queue_bytes)
      : console(std::make_unique<console::Console>(terminal)),
        table(table::IndexKind::kNtx, memory),
        state(*console, printer, table, memory) {
    state.stream.SetQueueBytes(queue_bytes);
    state.stream.SetTimeout(1000);
    EXPECT_TRUE(table.Open("Q", "").ok());
    state.TOTREC = table.RecordCount();
    state.FLDS = {"NAME", "QTY", "OK"};
    state.FLDS.resize(50);
    state.FLDCNT = 3;
    console->grid().Say(14, 0, "Percent complete: 0");
  }
  void Print() {
    try {
      report::PrintRun(state);
    } catch (const console::ProgramEnd& e) {
      end = e;
    }
  }

  printing::MemoryPrinter printer;
  Operator terminal{printer};
  std::unique_ptr<console::Console> console;
  table::Table table;
  report::State state;
  console::ProgramEnd end{-1, ""};
};

// Where each CR LF of the report starts: lines 0 and 1 are the heading's, then one per record,
// then the final one.
std::vector<size_t> LineStarts(const std::string& report) {
  std::vector<size_t> at;
  for (size_t p = report.find("\r\n"); p != std::string::npos; p = report.find("\r\n", p + 1)) {
    at.push_back(p);
  }
  return at;
}

// Records whose whole line lies within the first `taken` bytes.
int WholeRecords(const std::vector<size_t>& starts, size_t taken) {
  int whole = 0;
  for (size_t i = 3; i < starts.size(); ++i) whole += starts[i] <= taken ? 1 : 0;
  return whole;
}

// The percentage shown in a snapshot, or -1.
int PercentShown(const console::Snapshot& shown) {
  std::string row = shown.RowText(14);
  if (row.rfind("Percent complete: ", 0) != 0) return -1;
  int value = 0;
  for (size_t i = 18; i < row.size() && row[i] >= '0' && row[i] <= '9'; ++i) {
    value = value * 10 + (row[i] - '0');
  }
  return value;
}

class PrintQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTable(memory);
    PrintOnce always_ready(memory, printing::ReportStream::kDefaultQueueBytes);
    always_ready.Print();
    EXPECT_EQ(always_ready.end.status, 0);
    reference = always_ready.printer.bytes;
    starts = LineStarts(reference);
    ASSERT_EQ(starts.size(), static_cast<size_t>(kPrinted + 3));
  }

  files::MemoryFileSystem memory;
  std::string reference;
  std::vector<size_t> starts;
};

TEST_F(PrintQueueTest, WhateverThePrinterAndTheOperatorDoThePaperFollowsTheRules) {
  std::mt19937 random(20261224);
  for (int run_number = 0; run_number < 80; ++run_number) {
    // Small bounds put many record boundaries in the queue; the default holds the whole report.
    const size_t bound = run_number % 4 == 0 ? printing::ReportStream::kDefaultQueueBytes
                                             : size_t{1} << (4 + run_number % 9);
    SCOPED_TRACE("run " + std::to_string(run_number) + ", queue of " + std::to_string(bound));
    PrintOnce run(memory, bound);

    // Pieces of 1 to 700 bytes; busy now and then, sometimes longer than the timeout (ten waits
    // of 100 ms); one write in 40 refused.
    std::uniform_int_distribution<int> piece(1, 700), roll(0, 119);
    int busy_left = 0;
    run.printer.script = [&](size_t size) -> long {
      if (busy_left > 0) {
        --busy_left;
        return 0;
      }
      const int r = roll(random);
      if (r < 3) return -1;
      if (r < 23) {
        busy_left = r % 15;
        return 0;
      }
      return std::min<long>(piece(random), static_cast<long>(size));
    };
    // Questions in the first half of the report, so that each is asked before the run ends.
    std::uniform_int_distribution<size_t> where(0, reference.size() / 2);
    const int questions = run_number % 4;
    for (int q = 0; q < questions; ++q) run.terminal.cancels.push_back({where(random), 'N'});
    std::sort(run.terminal.cancels.begin(), run.terminal.cancels.end(),
              [](const Cancel& a, const Cancel& b) { return a.at_bytes < b.at_bytes; });
    // Every other run with questions ends with a confirmed cancel.
    if (questions > 0 && run_number % 2 == 1) run.terminal.cancels.back().answer = 'Y';

    run.Print();
    ASSERT_EQ(run.end.status, 0) << run.end.message;
    const std::string& paper = run.printer.bytes;
    const std::vector<size_t>& answers = run.terminal.taken_at_answer;
    const bool cancelled = run.state.ABORT;
    ASSERT_EQ(answers.size(), run.terminal.cancels.size()) << "a question was not asked";

    if (!cancelled) {
      EXPECT_EQ(paper, reference);
    } else {
      // Y: the lines the printer had begun when the question was answered are whole, those it had
      // not begun are gone, and the final CR LF closes the paper.
      const size_t taken = answers.back();
      size_t keep = starts[2];  // the heading
      while (keep < taken) keep = *std::upper_bound(starts.begin(), starts.end(), keep);
      EXPECT_EQ(paper, reference.substr(0, keep) + "\r\n") << "taken at the answer: " << taken;
    }
    // The percentage never runs ahead of the whole lines taken when it was shown.
    const auto& shots = run.terminal.snapshots();
    for (size_t i = 0; i < shots.size(); ++i) {
      const int shown = PercentShown(shots[i]);
      if (shown < 0) continue;
      EXPECT_LE(shown * kRecords, WholeRecords(starts, run.terminal.taken_shown[i]) * 100)
          << "snapshot " << i;
    }
    // No byte is sent while a question or a prompt is on the screen: the bytes taken when the
    // question was answered are those taken when Esc was seen.
    for (size_t q = 0; q < answers.size(); ++q) {
      EXPECT_GE(answers[q], run.terminal.cancels[q].at_bytes);
    }
  }
}

TEST_F(PrintQueueTest, EscDuringTheHeadingDropsTheFirstRecordThePrinterHadNotBegun) {
  PrintOnce run(memory, printing::ReportStream::kDefaultQueueBytes);
  run.terminal.cancels.push_back({0, 'Y'});
  run.Print();
  EXPECT_EQ(run.end.status, 0);
  EXPECT_TRUE(run.state.ABORT);
  // The whole report would fit in the queue, so nothing had been written at the first check.
  EXPECT_EQ(run.printer.bytes, reference.substr(0, starts[2]) + "\r\n");
}

TEST_F(PrintQueueTest, APrinterSilentForTheTimeoutIsNotReadyAndYWaitsAgain) {
  PrintOnce run(memory, 64);
  int writes = 0;
  run.printer.script = [&writes](size_t size) -> long {
    if (++writes <= 25) return 0;  // 2.5 s of silence from the start
    return std::min<long>(40, static_cast<long>(size));
  };
  run.Print();
  EXPECT_EQ(run.end.status, 0);
  EXPECT_EQ(run.printer.bytes, reference);
  EXPECT_EQ(run.terminal.prompts, 2);  // at 1 s and at 2 s of silence
  EXPECT_EQ(run.printer.resets, 0);    // a silent printer is not restarted
  // The prompt names the statement whose bytes wait: the heading's first.
  const console::Snapshot* prompt = nullptr;
  for (const auto& shot : run.terminal.snapshots()) {
    if (shot.RowText(0).find("printer not ready") != std::string::npos) {
      prompt = &shot;
      break;
    }
  }
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->RowText(0).substr(0, 38), "Proc HEADING line 3, printer not ready");
}

TEST_F(PrintQueueTest, AFileTakesTheReportInFewLargeWrites) {
  PrintOnce run(memory, 4096);
  int writes = 0;
  run.printer.script = [&writes](size_t size) -> long {
    ++writes;
    return static_cast<long>(size);
  };
  run.Print();
  EXPECT_EQ(run.printer.bytes, reference);
  // The report's bytes in pieces of the queue's bound, not one write per record.
  EXPECT_LE(writes, static_cast<int>(reference.size() / 4096) + 2);
}

// A printer with a pipe before it, as a command or a FIFO has: it accepts what fits in the pipe,
// and its reader takes the next `lines` record lines out of the pipe each time the program looks
// at it. Before each look it notes what the screen shows against what it has read: the
// percentage must neither lag behind the paper nor run ahead of it. Once the paper holds
// `refuse_at` bytes it goes away once (a write refused, or the end of the report not ready),
// losing what the pipe held, which the program must send again.
class PipePrinter : public printing::Printer {
 public:
  PipePrinter(const std::vector<size_t>& starts, const console::MemoryTerminal& screen)
      : starts_(starts), screen_(screen) {}

  size_t pipe_bytes = 0;
  int lines = 1;
  size_t refuse_at = 0;  // 0: never
  std::string paper;
  std::vector<std::string> wrong;  // what the screen showed that did not agree with the paper
  int looks = 0;

  bool Open(int*) override {
    open_ = true;
    return true;
  }
  bool IsOpen() const override { return open_; }
  long Write(const char* data, size_t size, int* error_number) override {
    if (GoesAway()) {
      *error_number = EPIPE;
      return -1;
    }
    const size_t take = std::min(size, pipe_bytes - pipe_.size());
    pipe_.append(data, take);
    return static_cast<long>(take);
  }
  int WaitDescriptor() const override { return -1; }
  uint64_t Unread() override {
    Look();
    return pipe_.size();
  }
  uint64_t Reset() override {
    open_ = false;
    const uint64_t lost = pipe_.size();
    pipe_.clear();
    return lost;
  }
  Completion Complete(int*) override {
    if (GoesAway()) return Completion::kNotReady;
    if (!pipe_.empty()) return Completion::kBusy;
    open_ = false;
    return Completion::kDone;
  }
  void GiveUp() override { open_ = false; }

 private:
  bool GoesAway() {
    if (refuse_at == 0 || paper.size() < refuse_at) return false;
    refuse_at = 0;
    return true;
  }
  void Look() {
    ++looks;
    const int shown = PercentShown(screen_.LastSnapshot());
    const int expected = WholeRecords(starts_, paper.size()) * 100 / kRecords;
    if (shown != expected) {
      wrong.push_back(std::to_string(shown) + " shown, " + std::to_string(expected) + " read, at " +
                      std::to_string(paper.size()) + " bytes");
    }
    // The reader reads to the end of the `lines`-th line start after what it has read.
    auto next = std::upper_bound(starts_.begin(), starts_.end(), paper.size());
    const size_t to = next + lines - 1 < starts_.end() ? *(next + lines - 1) : SIZE_MAX;
    const size_t read = std::min(pipe_.size(), to - paper.size());
    paper.append(pipe_, 0, read);
    pipe_.erase(0, read);
  }

  const std::vector<size_t>& starts_;
  const console::MemoryTerminal& screen_;
  std::string pipe_;
  bool open_ = false;
};

// Answers every printer prompt with Y.
class PromptAnswerer : public console::MemoryTerminal {
 public:
  int ReadKey(bool wait) override {
    if (!wait) return 0;
    if (LastSnapshot().RowText(0).find("printer not ready") != std::string::npos) return 'Y';
    throw console::ProgramEnd{console::kScriptRanOut, "nothing to answer"};
  }
};

TEST_F(PrintQueueTest, ThePercentageIsTheShareOfRecordsReadInEveryPhase) {
  struct Case {
    const char* what;
    size_t queue_bytes;
    size_t pipe_bytes;
    int lines;
    size_t refuse_at;  // a fraction of the report: 1 / this
  } cases[] = {
      {"the whole report queued at once, read a line at a time", 512 * 1024, 300, 1, 0},
      {"records queued as the printer reads three at a time", 64, 200, 3, 0},
      {"a refusal in the middle, the queue small", 1024, 2000, 7, 3},
      {"the whole report in the pipe, not ready at its end", 512 * 1024, 1 << 20, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromptAnswerer screen;
    PipePrinter printer(starts, screen);
    printer.pipe_bytes = c.pipe_bytes;
    printer.lines = c.lines;
    printer.refuse_at = c.refuse_at == 0 ? 0 : reference.size() / c.refuse_at;
    console::Console console(screen);
    table::Table table(table::IndexKind::kNtx, memory);
    report::State state(console, printer, table, memory);
    state.stream.SetQueueBytes(c.queue_bytes);
    ASSERT_TRUE(table.Open("Q", "").ok());
    state.TOTREC = table.RecordCount();
    state.FLDS = {"NAME", "QTY", "OK"};
    state.FLDS.resize(50);
    state.FLDCNT = 3;
    console.grid().Say(14, 0, "Percent complete: 0");
    console::ProgramEnd end{-1, ""};
    try {
      report::PrintRun(state);
    } catch (const console::ProgramEnd& e) {
      end = e;
    }
    EXPECT_EQ(end.status, 0) << end.message;
    EXPECT_EQ(printer.paper, reference);
    EXPECT_GT(printer.looks, kPrinted / c.lines);
    EXPECT_TRUE(printer.wrong.empty())
        << printer.wrong.size() << " looks, the first: " << printer.wrong.front();
    // The last share read is on the screen before the program ends (and clears it).
    int last = -1;
    for (const console::Snapshot& shot : screen.snapshots()) {
      if (PercentShown(shot) >= 0) last = PercentShown(shot);
    }
    EXPECT_EQ(last, kPrinted * 100 / kRecords);
  }
}

}  // namespace
