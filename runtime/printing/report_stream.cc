// The report stream: a bounded queue of the printer's bytes with the statement that produced
// them, written without blocking at the printer's pace; refusals and silence are handed to the
// stream's owner; echo on the console.
#include "runtime/printing/report_stream.h"

#include <algorithm>

#include "runtime/console/cell_grid.h"
#include "runtime/console/terminal.h"
#include "runtime/printing/printer.h"

namespace printing {
namespace {

// Tags of one statement usually share their procedure name's storage: compared by address first.
bool SameTag(const OutputTag& a, const OutputTag& b) {
  if (a.line != b.line || a.procedure.size() != b.procedure.size()) return false;
  return a.procedure.data() == b.procedure.data() || a.procedure == b.procedure;
}

}  // namespace

ReportStream::ReportStream(console::CellGrid& echo, Printer& printer, console::Terminal& waits,
                           NotReadyHandler not_ready)
    : echo_(echo), printer_(printer), waits_(waits), not_ready_(std::move(not_ready)) {}

void ReportStream::SetQueueBytes(size_t bytes) {
  queue_bytes_ = std::clamp<size_t>(bytes, 1, kMaxQueueBytes);
}

void ReportStream::SetJobName(std::string_view name) { printer_.SetJobName(name); }

void ReportStream::NewLine(const OutputTag& tag) { Append("\r\n", tag); }

void ReportStream::Append(std::string_view text, std::span<const Part> parts) {
  if (console_on_) Echo(text);
  if (!printer_on_ || text.empty()) return;
  const uint64_t at = queued();
  for (size_t k = 0; k < parts.size(); ++k) {
    const size_t end = k + 1 < parts.size() ? parts[k + 1].begin : text.size();
    if (parts[k].begin == end) continue;  // an empty text marks nothing
    const OutputTag& tag = parts[k].tag;
    if (marks_.empty() || !SameTag(marks_.back().tag, tag)) {
      marks_.push_back({at + parts[k].begin, tag});
    }
  }
  queue_.append(text);
  // A long text is sent on at once rather than held whole; keys wait for the check after the
  // record.
  if (queued() - sent_ > kLongTextBytes) SendDownTo(queue_bytes_, Keys::kNo, false);
}

void ReportStream::AppendWritten(const std::function<void(std::string&)>& write,
                                 const OutputTag& tag) {
  if (console_on_ || !printer_on_) {
    std::string text;
    write(text);
    Append(text, tag);
    return;
  }
  const size_t before = queue_.size();
  if (marks_.empty() || !SameTag(marks_.back().tag, tag)) marks_.push_back({queued(), tag});
  write(queue_);
  if (queue_.size() == before && marks_.back().offset == queued()) marks_.pop_back();
  if (queued() - sent_ > kLongTextBytes) SendDownTo(queue_bytes_, Keys::kNo, false);
}

void ReportStream::BeginRecord() {
  record_begin_ = queued();
  in_record_ = true;
}

void ReportStream::EndRecord() {
  in_record_ = false;
  if (!printer_on_) return;
  records_.push_back({record_begin_, queued()});
  CountRecords();  // a line the printer has taken already (or an empty one) counts at once
}

void ReportStream::AbandonRecord() {
  if (!in_record_) return;
  in_record_ = false;
  const uint64_t cut = std::max(record_begin_, sent_);
  if (cut >= queued()) return;
  queue_.resize(static_cast<size_t>(cut - base_));
  while (marks_.size() > 1 && marks_.back().offset >= cut) marks_.pop_back();
}

ReportStream::Sent ReportStream::SendDownTo(uint64_t keep, Keys keys, bool complete) {
  for (;;) {
    if (queued() - sent_ > keep) {
      int error_number = 0;
      if (!printer_.Open(&error_number)) {
        NotReady(/*silent=*/false);
        continue;
      }
      opened_ = true;
      const char* data = queue_.data() + (sent_ - base_);
      long taken = printer_.Write(data, static_cast<size_t>(queued() - sent_), &error_number);
      if (taken > 0) {
        Wrote(static_cast<size_t>(taken));
        if (keys == Keys::kAlways && waits_.InputMayBePending()) return Sent::kKeyPending;
      } else if (taken < 0) {
        Refused();
      } else if (Wait(printer_.WaitDescriptor(), keys)) {  // it takes nothing just now
        return Sent::kKeyPending;
      }
      continue;
    }
    if (!complete || !opened_ || completed_) return Sent::kEnough;
    // Everything is written: the printer's reader reads on, a command ends.
    int error_number = 0;
    const Printer::Completion answer = printer_.Complete(&error_number);
    if (answer == Printer::Completion::kDone || answer == Printer::Completion::kFailed) {
      Advance(sent_);
      completed_ = true;
      failed_ = answer == Printer::Completion::kFailed;
      return Sent::kEnough;
    }
    Confirm();
    if (answer == Printer::Completion::kNotReady) {
      Refused();
    } else if (Wait(-1, keys)) {
      return Sent::kKeyPending;
    }
  }
}

bool ReportStream::Wait(int descriptor, Keys keys) {
  if (silent_ms_ >= timeout_ms_) {
    NotReady(/*silent=*/true);
    return false;
  }
  // Not longer than a look's time, so that what the reader takes from a pipe counts soon.
  const int limit = std::min(kLookMs, timeout_ms_ - silent_ms_);
  console::Terminal::Wake wake = waits_.WaitForKeyOr(descriptor, keys != Keys::kNo, limit);
  silent_ms_ += wake.waited_ms;
  Confirm();
  return wake.key;
}

void ReportStream::Wrote(size_t bytes) {
  sent_ += bytes;
  silent_ms_ = 0;
  Confirm();
}

void ReportStream::Confirm() {
  const uint64_t in_printer = sent_ - confirmed_;
  if (in_printer == 0) return;
  const uint64_t unread = printer_.IsOpen() ? std::min(printer_.Unread(), in_printer) : 0;
  Advance(sent_ - unread);
}

void ReportStream::Advance(uint64_t confirmed) {
  if (confirmed <= confirmed_) return;
  confirmed_ = confirmed;
  silent_ms_ = 0;
  CountRecords();
  // The statement in force at confirmed_ is the last mark at or before it.
  const size_t marks_read =
      marks_.PrefixLength([this](const Mark& m) { return m.offset <= confirmed_; });
  if (marks_read > 1) marks_.pop_front(marks_read - 1);
  // Bytes read are dropped from the queue once they are most of it.
  const size_t done = static_cast<size_t>(confirmed_ - base_);
  if (done == queue_.size()) {
    queue_.clear();
    base_ = confirmed_;
  } else if (done > 64 * 1024 && done > queue_.size() / 2) {
    queue_.erase(0, done);
    base_ = confirmed_;
  }
}

void ReportStream::CountRecords() {
  if (records_.empty() || records_.front().end > confirmed_) return;
  const size_t taken = records_.PrefixLength([this](const Span& r) { return r.end <= confirmed_; });
  records_.pop_front(taken);
  records_taken_ += taken;
  if (progress_) progress_();
}

void ReportStream::Refused() {
  Confirm();  // what the reader read before it went
  const uint64_t lost = std::min(printer_.Reset(), sent_ - confirmed_);
  sent_ -= lost;
  NotReady(/*silent=*/false);
}

void ReportStream::NotReady(bool silent) {
  if (silent) printer_.TookNothingFor(std::max(1, (timeout_ms_ + 999) / 1000));
  // The handler may ask how long the printer was silent; the wait starts afresh after it.
  not_ready_(marks_.empty() ? OutputTag{} : marks_.front().tag);
  silent_ms_ = 0;
}

void ReportStream::DropUnbegunRecords() {
  size_t first = 0;
  while (first < records_.size() && records_[first].begin < sent_) ++first;
  if (first == records_.size()) return;
  const uint64_t cut = records_[first].begin;
  const uint64_t tail_from = std::max(records_.back().end, cut);
  const uint64_t removed = tail_from - cut;
  queue_.erase(static_cast<size_t>(cut - base_), static_cast<size_t>(removed));
  records_.resize(first);
  // Marks of the dropped bytes go; those of what followed move down with it.
  Fifo<Mark> kept;
  for (size_t i = 0; i < marks_.size(); ++i) {
    const Mark& m = marks_[i];
    if (m.offset < cut || (m.offset == cut && kept.empty())) {
      kept.push_back(m);
    } else if (m.offset >= tail_from) {
      kept.push_back({m.offset - removed, m.tag});
    }
  }
  marks_ = std::move(kept);
}

bool ReportStream::Finish() {
  Complete(/*watch_keys=*/false);
  return !failed_;
}

void ReportStream::Echo(std::string_view text) { echo_.Teletype(text); }

}  // namespace printing
