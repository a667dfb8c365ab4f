// The report stream: line-oriented output with two switches, console and printer. Positioned text
// (CellGrid::Say) always goes to the screen and never reaches the printer.
//
// Output meant for the printer waits in a bounded queue and reaches the printer at its own pace:
// the queue gathers record lines until it holds its bound, then writes as much as the printer
// takes without waiting. While the printer takes nothing the stream waits for the printer and the
// keyboard together, and hands a key back to its caller at once (the bytes keep waiting).
// A byte counts as taken once the printer's reader has read it (bytes waiting in a pipe are not
// on paper yet); the stream keeps every byte until then, so that a command that goes away with
// bytes unread gets them again. Whenever the count of record lines taken whole rises, the owner's
// progress function is called, in every phase of the run.
// A printer that refuses bytes, or takes none for the timeout while bytes wait, is reported to
// the not-ready handler that the stream's owner supplies, with the operation (procedure and line)
// whose bytes it refused first; when the handler returns, the stream resends from the first byte
// the printer did not take: nothing is lost or sent twice. (The handler ends the program to give
// up.) No byte is sent but from inside the stream's own calls, so nothing reaches the printer
// while the caller shows a box or a prompt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console {
class CellGrid;
class Terminal;
}  // namespace console

namespace printing {

class Printer;

// Names the output statement that produced some bytes, for the printer prompt.
struct OutputTag {
  std::string_view procedure;
  int line = 0;
};

class ReportStream {
 public:
  using NotReadyHandler = std::function<void(const OutputTag& refused_first)>;
  using ProgressHandler = std::function<void()>;

  // The queue's bound unless SetQueueBytes says otherwise; never more than kMaxQueueBytes.
  static constexpr size_t kDefaultQueueBytes = 512 * 1024;
  static constexpr size_t kMaxQueueBytes = 1024 * 1024;
  static constexpr int kDefaultTimeoutMs = 10'000;
  // A text that leaves more than this waiting (a long memo) is sent on before the call returns,
  // so that the queue never holds a whole memo of many megabytes.
  static constexpr size_t kLongTextBytes = 2 * kMaxQueueBytes;
  // The longest wait on the printer between two looks at what its reader has read.
  static constexpr int kLookMs = 100;

  // `echo` is the screen the console switch writes to; `waits` the terminal whose keyboard the
  // stream watches while it waits for the printer.
  ReportStream(console::CellGrid& echo, Printer& printer, console::Terminal& waits,
               NotReadyHandler not_ready);

  void SetConsole(bool on) { console_on_ = on; }
  void SetPrinter(bool on) { printer_on_ = on; }
  bool console() const { return console_on_; }
  bool printer() const { return printer_on_; }

  // How many bytes the queue gathers before it writes: 1 writes every text at once.
  void SetQueueBytes(size_t bytes);
  // How long the printer may take nothing, while bytes wait for it, before it is not ready. The
  // time runs only inside the stream's calls.
  void SetTimeout(int milliseconds) { timeout_ms_ = milliseconds; }
  // Called whenever RecordsTaken() rises.
  void SetProgress(ProgressHandler progress) { progress_ = std::move(progress); }
  // The name a print queue lists the report by.
  void SetJobName(std::string_view name);

  // A carriage return and a line feed.
  void NewLine(const OutputTag& tag);
  // The texts of several statements at once, one after another in `text`, as Append of each in
  // turn: a part begins at its `begin` (the first at 0) and ends where the next begins.
  struct Part {
    size_t begin;
    OutputTag tag;
  };
  void Append(std::string_view text, std::span<const Part> parts);
  // The text, with nothing before or after it.
  void Append(std::string_view text, const OutputTag& tag) {
    const Part whole{0, tag};
    Append(text, std::span<const Part>(&whole, 1));
  }
  // What `write` appends to the string it is given, with nothing before or after it: text that
  // is converted on its way to the printer is written straight into the queue.
  void AppendWritten(const std::function<void(std::string&)>& write, const OutputTag& tag);

  // The bytes queued between BeginRecord and EndRecord are one record's line: the stream counts
  // the lines the printer took whole, and can drop those it has not begun.
  void BeginRecord();
  void EndRecord();
  // Drops what was queued of a record begun and not ended (before an error stop), unless the
  // printer has begun to take it.
  void AbandonRecord();
  // How many record lines the printer has taken whole.
  uint64_t RecordsTaken() const { return records_taken_; }
  // How many bytes the printer has taken (its reader has read), and for how long it has taken
  // none while bytes waited (within the stream's calls).
  uint64_t BytesTaken() const { return confirmed_; }
  int SilentMs() const { return silent_ms_; }

  enum class Sent {
    kEnough,      // the queue holds what the call asked for
    kKeyPending,  // a key may have arrived while the printer took nothing
  };
  // Writes while the queue holds its bound or more; returns kKeyPending when a key may have
  // arrived while the printer took nothing (between records the caller looks at the keyboard
  // anyway).
  Sent SendSome() { return SendDownTo(queue_bytes_ - 1, Keys::kWhileSilent, false); }
  // Writes everything queued; with `watch_keys`, returns kKeyPending as soon as a key may have
  // arrived, also while the printer takes bytes (the report's last lines drain with no check
  // between records).
  Sent SendAll(bool watch_keys) {
    return SendDownTo(0, watch_keys ? Keys::kAlways : Keys::kNo, false);
  }
  // Writes everything queued, whatever is typed meanwhile.
  void Flush() { SendAll(/*watch_keys=*/false); }
  // After the report's last byte is queued: writes everything and waits until the printer has
  // done with the report (its reader has read it all, a command has exited), all of it at the
  // printer's pace under the timeout. With `watch_keys`, returns kKeyPending as soon as a key may
  // have arrived. Once it returned kEnough, Failed() tells whether the printer ended with a
  // failure.
  Sent Complete(bool watch_keys) {
    return SendDownTo(0, watch_keys ? Keys::kAlways : Keys::kNo, true);
  }
  bool Failed() const { return failed_; }

  // After the operator cancelled: drops the record lines the printer has not begun to take. A
  // line it took in part stays whole, and what was queued after the last record stays.
  void DropUnbegunRecords();

  // After the report: Complete, whatever is typed meanwhile. False when the printer ended with a
  // failure (a command's failure status); true when the printer was never opened.
  bool Finish();

 private:
  struct Mark {
    uint64_t offset;  // in the stream, counted from its first byte
    OutputTag tag;
  };
  struct Span {  // one record's line, as offsets in the stream
    uint64_t begin;
    uint64_t end;
  };

  // A queue of small records on one vector: cheaper than a deque for a push and a pop a record.
  template <typename T>
  class Fifo {
   public:
    bool empty() const { return head_ == items_.size(); }
    size_t size() const { return items_.size() - head_; }
    T& operator[](size_t i) { return items_[head_ + i]; }
    T& front() { return items_[head_]; }
    T& back() { return items_.back(); }
    void push_back(const T& item) { items_.push_back(item); }
    void pop_back() { items_.pop_back(); }
    void pop_front(size_t count) {
      head_ += count;
      if (head_ == items_.size()) {
        items_.clear();
        head_ = 0;
      } else if (head_ >= 4096 && head_ * 2 >= items_.size()) {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
      }
    }
    // How many items from the front `before` holds for, when it holds for a prefix of them.
    template <typename Predicate>
    size_t PrefixLength(Predicate before) const {
      const auto first = items_.begin() + static_cast<std::ptrdiff_t>(head_);
      return static_cast<size_t>(std::partition_point(first, items_.end(), before) - first);
    }
    // Keeps the first `count` items.
    void resize(size_t count) { items_.resize(head_ + count); }

   private:
    std::vector<T> items_;
    size_t head_ = 0;
  };

  // When a sending call hands a key back to its caller.
  enum class Keys { kNo, kWhileSilent, kAlways };

  uint64_t queued() const { return base_ + queue_.size(); }
  Sent SendDownTo(uint64_t keep, Keys keys, bool complete);
  // One wait on the printer (or, with -1, on the keyboard and the clock alone); true when a key
  // may have arrived. After the timeout of silence, the not-ready handler instead.
  bool Wait(int descriptor, Keys keys);
  void Wrote(size_t bytes);
  // Takes in what the printer's reader has read.
  void Confirm();
  void Advance(uint64_t confirmed);
  void CountRecords();
  // The printer refused or went away: it is reset, the bytes it lost are sent again.
  void Refused();
  void NotReady(bool silent);
  void Echo(std::string_view text);

  console::CellGrid& echo_;
  Printer& printer_;
  console::Terminal& waits_;
  NotReadyHandler not_ready_;
  ProgressHandler progress_;
  bool console_on_ = true;
  bool printer_on_ = false;
  size_t queue_bytes_ = kDefaultQueueBytes;
  int timeout_ms_ = kDefaultTimeoutMs;

  std::string queue_;       // the stream's bytes from offset base_ on
  uint64_t base_ = 0;       // offset of queue_[0]
  uint64_t sent_ = 0;       // offset of the first byte the printer has not accepted
  uint64_t confirmed_ = 0;  // offset of the first byte the printer's reader has not read
  Fifo<Mark> marks_;    // where each statement's bytes begin; the first is in force at confirmed_
  Fifo<Span> records_;  // record lines queued whole and not yet taken whole
  uint64_t record_begin_ = 0;  // where the record being queued began
  bool in_record_ = false;
  uint64_t records_taken_ = 0;
  int silent_ms_ = 0;       // how long the printer has taken nothing while bytes waited
  bool opened_ = false;     // the printer was opened for this report
  bool completed_ = false;  // it has done with the report
  bool failed_ = false;     // ... with a failure
};

}  // namespace printing
