// A long print run in memory: a million records through a printer that takes a random part of
// each offer, is now and then busy, and refuses at random; the operator answers every printer
// prompt with Y, and in some runs presses Esc at random points. Whatever happened on the way, the
// paper is the report an always-ready printer gets, byte for byte; after a confirmed cancel it
// is a beginning of it up to a line end, then the final CR LF.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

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

constexpr uint32_t kRecords = 1000000;
constexpr uint32_t kMemoEvery = 100;      // a memo in every hundredth record
constexpr uint32_t kDeletedEvery = 1000;  // and every thousandth is deleted

// NAME C 8, QTY N 6, NOTE M, built in memory: the fixture writers hold a record per row.
void PutLongTable(files::MemoryFileSystem& files) {
  constexpr uint32_t kHeaderLength = 32 + 3 * 32 + 1;
  constexpr uint32_t kRecordLength = 1 + 8 + 6 + 10;
  std::string dbf = "\x83\x7E\x0C\x18" + fixtures::U32(kRecords) + fixtures::U16(kHeaderLength) +
                    fixtures::U16(kRecordLength);
  dbf.resize(32, '\0');
  auto field = [&dbf](const char* name, char type, int length) {
    std::string descriptor(32, '\0');
    descriptor.replace(0, std::string(name).size(), name);
    descriptor[11] = type;
    descriptor[16] = static_cast<char>(length);
    dbf += descriptor;
  };
  field("NAME", 'C', 8);
  field("QTY", 'N', 6);
  field("NOTE", 'M', 10);
  dbf += '\x0D';
  std::string dbt(512, '\0');
  dbf.reserve(dbf.size() + static_cast<size_t>(kRecords) * kRecordLength + 1);
  char record[kRecordLength + 1];
  for (uint32_t r = 1; r <= kRecords; ++r) {
    std::string memo(10, ' ');
    if (r % kMemoEvery == 0) {
      const std::string block = std::to_string(dbt.size() / 512);
      memo.replace(10 - block.size(), block.size(), block);
      std::string text = "memo of " + std::to_string(r) + "\r\nits second line\x1A\x1A";
      text.resize(512, '\0');
      dbt += text;
    }
    std::snprintf(record, sizeof record, "%cR%07u%6u%s", r % kDeletedEvery == 0 ? '*' : ' ', r,
                  r % 100000, memo.c_str());
    dbf.append(record, kRecordLength);
  }
  dbf += '\x1A';
  const std::string next_free = fixtures::U32(static_cast<uint32_t>(dbt.size() / 512));
  dbt.replace(0, 4, next_free);
  files.Put("LONG.DBF", std::move(dbf));
  files.Put("LONG.DBT", std::move(dbt));
}

// The operator: Y at every wait (the printer prompt, or the cancel question unless `cancel_no`),
// and, between records, Esc now and then.
class Operator : public console::MemoryTerminal {
 public:
  Operator(uint32_t seed, int esc_one_in, bool cancel_yes)
      : random_(seed), esc_one_in_(esc_one_in), cancel_yes_(cancel_yes) {
    keep_snapshots = false;
  }

  bool InputMayBePending() override { return true; }
  int ReadKey(bool wait) override {
    if (!wait) {
      if (PendingKeys() == 0) {
        const bool esc = esc_one_in_ > 0 && random_() % esc_one_in_ == 0;
        if (!esc) return 0;
        ++escapes;
        after_esc_ = true;  // the next wait is the cancel question's
        return console::key::kEsc;
      }
      return MemoryTerminal::ReadKey(false);
    }
    if (PendingKeys() == 0) AddKeys({after_esc_ && !cancel_yes_ ? 'N' : 'Y'});
    after_esc_ = false;
    return MemoryTerminal::ReadKey(true);
  }

  int escapes = 0;

 private:
  std::mt19937 random_;
  int esc_one_in_;
  bool cancel_yes_;
  bool after_esc_ = false;
};

struct LongRun {
  LongRun(files::MemoryFileSystem& files, std::unique_ptr<console::MemoryTerminal> terminal_in)
      : terminal(std::move(terminal_in)),
        console(*terminal),
        table(table::IndexKind::kNtx, files),
        state(console, printer_storage, table, files) {
    table.SetDeletedHidden(true);
    EXPECT_TRUE(table.Open("LONG.DBF", "").ok());
    state.TOTREC = static_cast<long>(table.RecordCount());
    state.FLDS.assign(50, std::nullopt);
    state.FLDS[0] = "NAME";
    state.FLDS[1] = "NOTE";
    state.FLDS[2] = "QTY";
    state.FLDCNT = 3;
  }
  void Print() {
    try {
      report::PrintRun(state);
    } catch (const console::ProgramEnd& e) {
      end = e;
    }
  }

  std::unique_ptr<console::MemoryTerminal> terminal;
  printing::MemoryPrinter printer_storage;
  printing::MemoryPrinter* printer = &printer_storage;
  console::Console console;
  table::Table table;
  report::State state;
  console::ProgramEnd end{-1, ""};
};

const std::string& Reference(files::MemoryFileSystem& files) {
  static const std::string paper = [&files] {
    auto terminal = std::make_unique<console::MemoryTerminal>();
    terminal->keep_snapshots = false;
    LongRun run(files, std::move(terminal));
    run.Print();
    EXPECT_EQ(run.end.status, 0) << run.end.message;
    return run.printer->bytes;
  }();
  return paper;
}

struct Case {
  const char* name;
  uint32_t seed;
  int esc_one_in;   // Esc at one look in this many between records (0: never)
  bool cancel_yes;  // the cancel question answered Y (else N)
};

class LongRunTest : public testing::TestWithParam<Case> {};

TEST_P(LongRunTest, PaperIsTheReportWhateverThePrinterAndKeysDid) {
  static files::MemoryFileSystem files;
  if (!files.Get("LONG.DBF")) PutLongTable(files);
  const std::string& reference = Reference(files);
  ASSERT_GT(reference.size(), static_cast<size_t>(kRecords) * 18);

  const Case& c = GetParam();
  auto owned = std::make_unique<Operator>(c.seed, c.esc_one_in, c.cancel_yes);
  Operator& keys = *owned;
  LongRun run(files, std::move(owned));
  std::mt19937 random(c.seed + 1);
  run.printer->script = [&random](size_t offered) -> long {
    const uint32_t roll = random() % 1000;
    if (roll < 10) return -1;  // refused
    if (roll < 40) return 0;   // busy just now
    return static_cast<long>(random() % (offered + 1));
  };
  run.state.stream.SetQueueBytes(4096);
  run.Print();

  EXPECT_EQ(run.end.status, 0) << run.end.message;
  EXPECT_GT(run.printer->refusals, 20);
  const std::string& paper = run.printer->bytes;
  if (!c.cancel_yes || keys.escapes == 0) {
    EXPECT_FALSE(run.state.ABORT);
    ASSERT_EQ(paper.size(), reference.size());
    EXPECT_TRUE(paper == reference);
    return;
  }
  EXPECT_TRUE(run.state.ABORT);
  ASSERT_GE(paper.size(), 2u);
  ASSERT_EQ(paper.substr(paper.size() - 2), "\r\n");
  const size_t kept = paper.size() - 2;
  ASSERT_LT(kept, reference.size());
  EXPECT_EQ(reference.compare(0, kept, paper, 0, kept), 0);
  EXPECT_EQ(reference[kept], '\r');  // the next line's start: no line was cut
}

INSTANTIATE_TEST_SUITE_P(Runs, LongRunTest,
                         testing::Values(Case{"AnsweredY", 11, 0, true},
                                         Case{"EscThenN", 12, 20000, false},
                                         Case{"EscThenYCancels", 13, 400000, true}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
