// Full walks of a generated table (bench/make_table), reading every field's value of every
// record, in natural, NTX and NDX order (and in natural order without the memo fields, to show
// their share). The table directory comes from ZEP_BENCH_DIR (holding
// BIG.DBF, BIG.DBT, BIG.NTX, BIG.NDX). Counters: records/s, peak resident memory (VmHWM) and
// anonymous resident memory (RssAnon) of the process after the walk, in bytes.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/proc_status.h"
#include "runtime/files/posix_file_system.h"
#include "runtime/table/table.h"

namespace {

// `memos` false leaves the memo fields unread, to show what the memo reads cost.
void Walk(benchmark::State& state, table::IndexKind kind, const char* index, bool memos = true) {
  const char* dir = std::getenv("ZEP_BENCH_DIR");
  if (dir == nullptr || chdir(dir) != 0) {
    state.SkipWithError("set ZEP_BENCH_DIR to a directory made by make_table");
    return;
  }
  files::PosixFileSystem files;
  uint64_t records = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    table::Table t(kind, files);
    table::Status s = t.Open("BIG", index);
    if (!s.ok()) {
      state.SkipWithError(("open failed: " + s.file() + " " + s.what()).c_str());
      return;
    }
    const int fields = t.FieldCount();
    std::vector<bool> read(static_cast<size_t>(fields) + 1, true);
    for (int n = 1; n <= fields; ++n) read[n] = memos || t.fields()[n - 1].type != 'M';
    uint64_t sum = 0;
    while (!t.Eof()) {
      for (int n = 1; n <= fields; ++n) {
        if (!read[n]) continue;
        table::Value v;
        if (!t.GetValue(n, &v).ok()) {
          state.SkipWithError("GetValue failed");
          return;
        }
        for (char c : v.text) sum += static_cast<unsigned char>(c);
        bytes += v.text.size();
      }
      ++records;
      if (!t.Skip().ok()) {
        state.SkipWithError("Skip failed");
        return;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(records));
  state.counters["records"] =
      static_cast<double>(records) / static_cast<double>(state.iterations());
  state.counters["value_bytes"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["maxrss"] = static_cast<double>(usage.ru_maxrss) * 1024;
  state.counters["VmHWM"] = ProcStatusBytes("VmHWM");
  state.counters["RssAnon"] = ProcStatusBytes("RssAnon");
}

void BM_WalkNatural(benchmark::State& state) { Walk(state, table::IndexKind::kNtx, ""); }
void BM_WalkNaturalNoMemo(benchmark::State& state) {
  Walk(state, table::IndexKind::kNtx, "", false);
}
void BM_WalkNtx(benchmark::State& state) { Walk(state, table::IndexKind::kNtx, "BIG"); }
void BM_WalkNdx(benchmark::State& state) { Walk(state, table::IndexKind::kNdx, "BIG"); }

BENCHMARK(BM_WalkNatural)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WalkNaturalNoMemo)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WalkNtx)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WalkNdx)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
