// The print run's own work: the real HEADING and PrintRun on a generated table (bench/make_table),
// all fields, on the in-memory terminal and a printer that only counts the bytes it takes, so no
// system call but the table's reads is made. Natural, NTX and NDX order. The table directory comes
// from ZEP_BENCH_DIR; ZEP_BENCH_CHARSET names a character set to convert the text into. Counters:
// records/s, report bytes, peak and anonymous resident memory. BM_PrintToFile and BM_PrintToPipe
// print natural order to a real printer instead (a file, a command's pipe) with the queue bound in
// KiB as argument, for choosing that bound.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/proc_status.h"
#include "report/heading.h"
#include "report/print_run.h"
#include "report/state.h"
#include "runtime/charset/text_converter.h"
#include "runtime/console/console.h"
#include "runtime/console/errors.h"
#include "runtime/console/memory_terminal.h"
#include "runtime/console/program_end.h"
#include "runtime/files/posix_file_system.h"
#include "runtime/printing/printer.h"
#include "runtime/table/table.h"

namespace {

// Takes every byte offered and keeps only their count.
class CountingPrinter : public printing::Printer {
 public:
  explicit CountingPrinter(size_t* bytes) : bytes_(bytes) {}
  bool Open(int*) override {
    open_ = true;
    return true;
  }
  bool IsOpen() const override { return open_; }
  int WaitDescriptor() const override { return -1; }
  long Write(const char*, size_t size, int*) override {
    *bytes_ += size;
    return static_cast<long>(size);
  }
  uint64_t Reset() override {
    open_ = false;
    return 0;
  }
  Completion Complete(int*) override {
    open_ = false;
    return Completion::kDone;
  }
  void GiveUp() override { open_ = false; }

 private:
  size_t* bytes_;
  bool open_ = false;
};

// `printer` names a real printer as ZEP_PRINTER does ("" for the counting one); `queue_kib` 0
// keeps the stream's own bound.
// The in-memory terminal, but a wait for the printer really waits for its descriptor, as the real
// terminal's does: a command's pipe drains at the command's pace.
class PollingTerminal : public console::MemoryTerminal {
 public:
  Wake WaitForKeyOr(int writable_fd, bool, int timeout_ms) override {
    Wake wake;
    wake.writable = true;
    if (writable_fd < 0) return wake;
    pollfd fd{writable_fd, POLLOUT, 0};
    poll(&fd, 1, timeout_ms);
    wake.waited_ms = 1;
    return wake;
  }
};

void PrintRunBench(benchmark::State& bench, table::IndexKind kind, const char* index,
                   const std::string& printer = "", size_t queue_kib = 0) {
  const char* dir = std::getenv("ZEP_BENCH_DIR");
  if (dir == nullptr || chdir(dir) != 0) {
    bench.SkipWithError("set ZEP_BENCH_DIR to a directory made by make_table");
    return;
  }
  size_t bytes = 0;
  int64_t records = 0;
  for (auto _ : bench) {
    // A fresh terminal each time: the in-memory one keeps a snapshot of every picture shown.
    PollingTerminal terminal;
    terminal.keep_snapshots = false;
    if (!printer.empty() && printer[0] != '|') truncate(printer.c_str(), 0);
    std::unique_ptr<printing::Printer> output;
    if (printer.empty()) {
      output = std::make_unique<CountingPrinter>(&bytes);
    } else {
      output = printing::MakePrinter(printing::ParsePrinterSetting(printer));
    }
    console::Console console(terminal);
    files::PosixFileSystem files;
    table::Table table(kind, files);
    report::State s(console, *output, table, files);
    if (queue_kib != 0) s.stream.SetQueueBytes(queue_kib * 1024);
    table.SetDeletedHidden(true);
    table::Status status = table.Open("BIG", index);
    if (!status.ok()) {
      bench.SkipWithError(("open failed: " + status.file() + " " + status.what()).c_str());
      return;
    }
    s.TOTREC = static_cast<long>(table.RecordCount());
    s.FLDS.assign(50, std::nullopt);
    s.FLDCNT = table.FieldNames(s.FLDS);
    if (const char* charset = std::getenv("ZEP_BENCH_CHARSET"); charset && *charset) {
      // The table's text taken as code page 437, converted into that set.
      std::string error;
      s.converter = charset::TextConverter::Create(437, charset, &error).value();
    }
    console.grid().Say(14, 0, "Percent complete: 0");
    try {
      report::PrintRun(s);
    } catch (const console::ProgramEnd& end) {
      if (end.status != 0) {
        bench.SkipWithError(("print run ended with " + end.message).c_str());
        return;
      }
    }
    records += s.stream.RecordsTaken();
  }
  bench.SetItemsProcessed(records);
  const double iterations = static_cast<double>(bench.iterations());
  bench.counters["records"] = static_cast<double>(records) / iterations;
  bench.counters["report_bytes"] = static_cast<double>(bytes) / iterations;
  bench.counters["VmHWM"] = ProcStatusBytes("VmHWM");
  bench.counters["RssAnon"] = ProcStatusBytes("RssAnon");
}

void BM_PrintNatural(benchmark::State& s) { PrintRunBench(s, table::IndexKind::kNtx, ""); }
void BM_PrintNtx(benchmark::State& s) { PrintRunBench(s, table::IndexKind::kNtx, "BIG"); }
void BM_PrintNdx(benchmark::State& s) { PrintRunBench(s, table::IndexKind::kNdx, "BIG"); }

void BM_PrintToFile(benchmark::State& s) {
  PrintRunBench(s, table::IndexKind::kNtx, "", "/tmp/zep-bench-report.txt",
                static_cast<size_t>(s.range(0)));
}
void BM_PrintToPipe(benchmark::State& s) {
  PrintRunBench(s, table::IndexKind::kNtx, "", "|cat >/dev/null", static_cast<size_t>(s.range(0)));
}

BENCHMARK(BM_PrintNatural)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintNtx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintNdx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintToFile)
    ->RangeMultiplier(2)
    ->Range(64, 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrintToPipe)
    ->RangeMultiplier(2)
    ->Range(64, 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
