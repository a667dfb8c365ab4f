// Fuzzes the whole program: the real main flow of either build, on an in-memory directory,
// terminal and printer, with a table, memo file, index and settings file, keys typed at random
// and a printer that takes some bytes, none, or refuses. Then it checks what the program promises
// whatever the input:
//   - it ends through its own ending, with status 0 or 1, within a bounded number of keys;
//   - what reached the printer is the report the same files print on a printer that is always
//     ready with no keys typed: the whole of it; after a confirmed cancel its beginning up to a
//     line end and the final CR LF; a beginning of it when the program stopped with an error;
//   - the settings file is the old one or a whole new one;
//   - no name outside the current directory was opened, read in or written.
//
// Input layout (little-endian):
//   byte 0   flags: bit 0 NDX build (else NTX), bit 1 a settings file, bit 2 writing the settings
//            fails, bits 3-4 the printer's first opens that fail (0-3), bit 5 a queue of one byte,
//            bit 6 a printer that takes UTF-8 (the table's text converted from its code page)
//   5 x u16  lengths of the table, memo file, index, settings file and key script (each cut to
//            what follows)
//   then those five parts; the rest is the printer script.
// Key script bytes: 0x00-0x7E a key of the current burst (printable characters as themselves,
// control codes as the key of that code, with 0 = F8, 2 = F3, 10 = F2, 11 = F10); 0x7F ends a
// burst; 0x80-0xFF a key typed between two records (the same code less 0x80; 0x80 = none that
// time). Printer script, one byte per write: 0-159 take at most that many bytes (0: none just
// now), 160-223 take all, 224-255 refuse; past the script the printer takes everything.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "report/main_flow.h"
#include "report/print_run.h"
#include "report/state.h"
#include "runtime/base/text.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/memory_terminal.h"
#include "runtime/console/program_end.h"
#include "runtime/files/memory_file_system.h"
#include "runtime/printing/memory_printer.h"
#include "runtime/table/file_names.h"
#include "runtime/table/mem_file.h"
#include "runtime/table/table.h"

namespace {

constexpr int kMaxTailKeys = 400;            // keys given once the script has run out
constexpr long kMaxPrinterWrites = 4000000;  // writes offered to the printer in one run
constexpr std::string_view kSettingsName = "ZEP.MEM";

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "flow fuzz: the program broke a promise: %s\n", what);
  std::abort();
}

// Reads the input's parts front to back.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t U16() {
    uint32_t low = Byte();
    return low | Byte() << 8;
  }
  std::string Take(size_t length) {
    length = std::min(length, size_ - at_);
    std::string part(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return part;
  }
  std::string Rest() { return Take(size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

int KeyOf(uint32_t code) {
  switch (code) {
    case 0:
      return console::key::kF8;
    case 2:
      return console::key::kF3;
    case 10:
      return console::key::F(2);
    case 11:
      return console::key::F(10);
    default:
      return static_cast<int>(code);
  }
}

// The terminal typing the script: bursts when the program waits for a key, the keys "between
// records" when it looks without waiting, and once the script is out an operator who wants out
// (Esc, Esc, Y, Esc, Esc, N, ...), for a bounded number of keys.
class ScriptedTerminal : public console::MemoryTerminal {
 public:
  explicit ScriptedTerminal(std::string_view script) {
    keep_snapshots = false;
    std::vector<int> burst;
    for (unsigned char byte : script) {
      if (byte == 0x7F) {
        if (!burst.empty()) AddBurst(burst);
        burst.clear();
      } else if (byte < 0x80) {
        burst.push_back(KeyOf(byte));
      } else {
        between_records_.push_back(byte == 0x80 ? 0 : KeyOf(byte - 0x80));
      }
    }
    if (!burst.empty()) AddBurst(burst);
  }

  bool InputMayBePending() override {
    return !between_records_.empty() || MemoryTerminal::InputMayBePending();
  }

  int ReadKey(bool wait) override {
    if (!wait && PendingKeys() == 0 && !between_records_.empty()) {
      int key = between_records_.front();
      between_records_.pop_front();
      return key;
    }
    if (wait && PendingKeys() == 0 && BurstsLeft() == 0) {
      // Two Escs leave an entry being edited and then its list; Y and N answer a prompt.
      static constexpr int kEsc = console::key::kEsc;
      static constexpr int kTail[] = {kEsc, kEsc, 'Y', kEsc, kEsc, 'N'};
      if (tail_keys_ == kMaxTailKeys) Broken("it did not end when told to, again and again");
      AddKeys({kTail[tail_keys_++ % 6]});
    }
    return MemoryTerminal::ReadKey(wait);
  }

 private:
  std::deque<int> between_records_;
  int tail_keys_ = 0;
};

struct Input {
  bool ndx = false;
  bool settings = false;
  bool settings_write_fails = false;
  int failed_opens = 0;
  bool one_byte_queue = false;
  bool utf8_printer = false;
  std::string table, memo, index, mem, keys, printer;
};

Input Parse(const uint8_t* data, size_t size) {
  Cursor in(data, size);
  Input input;
  const uint32_t flags = in.Byte();
  input.ndx = (flags & 1) != 0;
  input.settings = (flags & 2) != 0;
  input.settings_write_fails = (flags & 4) != 0;
  input.failed_opens = static_cast<int>((flags >> 3) & 3);
  input.one_byte_queue = (flags & 0x20) != 0;
  input.utf8_printer = (flags & 0x40) != 0;
  uint32_t lengths[5];
  for (uint32_t& length : lengths) length = in.U16();
  input.table = in.Take(lengths[0]);
  input.memo = in.Take(lengths[1]);
  input.index = in.Take(lengths[2]);
  input.mem = in.Take(lengths[3]);
  input.keys = in.Take(lengths[4]);
  input.printer = in.Rest();
  return input;
}

void PutFiles(const Input& input, files::MemoryFileSystem& files) {
  files.Put("T.DBF", input.table);
  if (!input.memo.empty()) {
    files.Put("T.DBT", input.memo);
    files.Put("T.FPT", input.memo);
  }
  if (!input.index.empty()) {
    files.Put("T.NTX", input.index);
    files.Put("T.NDX", input.index);
  }
  if (input.settings) files.Put(std::string(kSettingsName), input.mem);
}

// One run of the program: its ending, what the printer took, and the state it left.
struct Run {
  Run(table::IndexKind kind, files::MemoryFileSystem& files_in,
      std::unique_ptr<console::Terminal> terminal_in)
      : terminal(std::move(terminal_in)),
        console(*terminal),
        table(kind, files_in),
        state(console, printer_storage, table, files_in) {}

  // Runs `step` to the program's end; anything else thrown is a broken promise.
  template <typename Step>
  void RunToEnd(Step step) {
    try {
      step(state);
    } catch (const console::ProgramEnd& e) {
      end = e;
      return;
    } catch (...) {
      Broken("it threw something other than its own ending");
    }
    Broken("a procedure that always ends the program returned");
  }

  std::unique_ptr<console::Terminal> terminal;
  printing::MemoryPrinter printer_storage;
  printing::MemoryPrinter* printer = &printer_storage;
  console::Console console;
  table::Table table;
  report::State state;
  console::ProgramEnd end;
};

// The report the same table, index and field list print on a printer that is always ready, with
// no keys typed; its ending in `status`.
std::string ReferencePaper(const Run& run, table::IndexKind kind, files::MemoryFileSystem& files,
                           int* status) {
  Run reference(kind, files, std::make_unique<console::MemoryTerminal>());
  static_cast<console::MemoryTerminal&>(*reference.terminal).keep_snapshots = false;
  report::State& s = reference.state;
  s.table.SetDeletedHidden(true);
  const std::string table_name = table::FormFileName(run.state.MDBF, ".DBF");
  const std::string index_name =
      base::IsBlank(run.state.MINDEX)
          ? std::string()
          : table::FormFileName(run.state.MINDEX, "." + std::string(s.INDEXTYPE()));
  if (!s.table.Open(table_name, index_name).ok()) Broken("the table opened once but not twice");
  s.TOTREC = run.state.TOTREC;
  s.FLDS = run.state.FLDS;
  s.FLDCNT = run.state.FLDCNT;
  s.converter = run.state.converter;
  reference.RunToEnd([](report::State& st) { report::PrintRun(st); });
  *status = reference.end.status;
  return reference.printer->bytes;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void CheckPaper(const Run& run, table::IndexKind kind, files::MemoryFileSystem& files) {
  const std::string& paper = run.printer->bytes;
  if (run.printer->opens == 0) {
    if (!paper.empty()) Broken("bytes reached a printer that was never opened");
    return;
  }
  int reference_status = 0;
  const std::string reference = ReferencePaper(run, kind, files, &reference_status);
  if (fuzz::Verbose()) {
    std::fprintf(stderr, "flow fuzz: paper %zu bytes, reference %zu bytes (status %d)\n",
                 paper.size(), reference.size(), reference_status);
  }
  const bool clean = run.end.status == 0;
  if (!run.state.ABORT) {
    if (clean && reference_status != 0) Broken("a report that stopped passed for a clean one");
    if (clean ? paper != reference : !StartsWith(reference, paper)) {
      Broken("the paper is not the report");
    }
    return;
  }
  // A cancelled report: a beginning of the report up to a line end, then the final CR LF (whole
  // after a clean ending; any part of it after a printer stop).
  std::string_view kept = paper;
  if (kept.size() >= 2 && kept.substr(kept.size() - 2) == "\r\n") {
    kept.remove_suffix(2);
  } else if (clean) {
    Broken("a cancelled report lacks its final line end");
  } else if (!kept.empty() && kept.back() == '\r') {
    kept.remove_suffix(1);
  }
  // The reference ends with the final CR LF: what was kept before it is shorter.
  if (kept.size() + 2 > reference.size() || !StartsWith(reference, kept)) {
    Broken("a cancelled report is not a beginning of the report");
  }
  if (clean && kept.size() < reference.size() && reference[kept.size()] != '\r') {
    Broken("a cancelled report cut a line");
  }
}

void CheckSettings(const Run& run, const Input& input, const files::MemoryFileSystem& files) {
  const std::optional<std::string> now = files.Get(std::string(kSettingsName));
  const std::optional<std::string> before =
      input.settings ? std::optional<std::string>(input.mem) : std::nullopt;
  if (now == before) return;
  const std::string whole = table::mem::FormatTextRecords({{"MS_ALL", run.state.MS_ALL},
                                                           {"MS_DBF", run.state.MS_DBF},
                                                           {"MS_INDEX", run.state.MS_INDEX}});
  if (now != whole) Broken("the settings file is neither the old one nor a whole new one");
}

bool InCurrentDirectory(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void CheckNames(const files::MemoryFileSystem& files) {
  for (const std::string& name : files.opened) {
    if (!InCurrentDirectory(name)) Broken("a name outside the current directory was opened");
  }
  for (const std::string& name : files.replaced) {
    if (!InCurrentDirectory(name)) Broken("a name outside the current directory was written");
  }
  for (const std::vector<std::string>& names : files.read_in) {
    for (const std::string& name : names) {
      if (!InCurrentDirectory(name)) Broken("a name outside the current directory was read in");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Input input = Parse(data, size);
  const table::IndexKind kind = input.ndx ? table::IndexKind::kNdx : table::IndexKind::kNtx;
  files::MemoryFileSystem files;
  PutFiles(input, files);
  if (input.settings_write_fails) files.replace_error = 28;  // no space left on the device

  Run run(kind, files, std::make_unique<ScriptedTerminal>(input.keys));
  printing::MemoryPrinter& printer = *run.printer;
  printer.fail_opens = input.failed_opens;
  long writes = 0;
  size_t next = 0;
  printer.script = [&](size_t offered) -> long {
    if (++writes > kMaxPrinterWrites) Broken("the printer was offered bytes without end");
    if (next >= input.printer.size()) return static_cast<long>(offered);
    const unsigned char byte = static_cast<unsigned char>(input.printer[next++]);
    if (byte < 160) return static_cast<long>(std::min<size_t>(byte, offered));
    if (byte < 224) return static_cast<long>(offered);
    return -1;
  };
  run.state.stream.SetTimeout(300);
  if (input.utf8_printer) run.state.characters = {std::nullopt, false, "UTF-8"};
  if (input.one_byte_queue) run.state.stream.SetQueueBytes(1);

  run.RunToEnd([](report::State& s) { report::RunMain(s); });
  if (fuzz::Verbose()) {
    std::fprintf(stderr, "flow fuzz: status %d \"%s\" abort %d, %ld printer writes\n",
                 run.end.status, run.end.message.c_str(), run.state.ABORT ? 1 : 0, writes);
  }
  if (run.end.status != 0 && run.end.status != 1) Broken("it ended with a status of its own");

  files.replace_error = 0;
  CheckSettings(run, input, files);
  CheckNames(files);
  CheckPaper(run, kind, files);
  return 0;
}
