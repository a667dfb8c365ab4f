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

void ReportStream::NewLine(const OutputTag& tag) { Append("\r\n", tag); }

void ReportStream::Append(std::string_view text, const OutputTag& tag) {
  if (console_on_) Echo(text);
  if (!printer_on_ || text.empty()) return;
  if (marks_.empty() || !SameTag(marks_.back().tag, tag)) marks_.push_back({queued(), tag});
  queue_.append(text);
  // A long text is sent on at once rather than held whole; keys wait for the check after the
  // record.
  if (queued() - sent_ > kLongTextBytes) SendDownTo(queue_bytes_, Keys::kNo);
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
  if (queued() - sent_ > kLongTextBytes) SendDownTo(queue_bytes_, Keys::kNo);
}

void ReportStream::BeginRecord() {
  record_begin_ = queued();
  in_record_ = true;
}

void ReportStream::EndRecord() {
  in_record_ = false;
  if (!printer_on_) return;
  records_.push_back({record_begin_, queued()});
  Took(0);  // a line the printer has taken already (or an empty one) counts at once
}

void ReportStream::AbandonRecord() {
  if (!in_record_) return;
  in_record_ = false;
  const uint64_t cut = std::max(record_begin_, sent_);
  if (cut >= queued()) return;
  queue_.resize(static_cast<size_t>(cut - base_));
  while (marks_.size() > 1 && marks_.back().offset >= cut) marks_.pop_back();
}

ReportStream::Sent ReportStream::SendDownTo(uint64_t keep, Keys keys) {
  while (queued() - sent_ > keep) {
    int error_number = 0;
    if (!printer_.Open(&error_number)) {
      NotReady();
      continue;
    }
    const char* data = queue_.data() + (sent_ - base_);
    long taken = printer_.Write(data, static_cast<size_t>(queued() - sent_), &error_number);
    if (taken > 0) {
      Took(static_cast<size_t>(taken));
      if (keys == Keys::kAlways && waits_.InputMayBePending()) return Sent::kKeyPending;
      continue;
    }
    if (taken < 0) {
      printer_.Reset();  // a refused write leaves the printer to be opened again
      NotReady();
      continue;
    }
    // The printer takes nothing just now: wait for it, and for the keyboard.
    if (silent_ms_ >= timeout_ms_) {
      NotReady();
      continue;
    }
    console::Terminal::Wake wake =
        waits_.WaitForKeyOr(printer_.WaitDescriptor(), keys != Keys::kNo, timeout_ms_ - silent_ms_);
    silent_ms_ += wake.waited_ms;
    if (wake.key) return Sent::kKeyPending;
  }
  return Sent::kEnough;
}

void ReportStream::Took(size_t bytes) {
  sent_ += bytes;
  if (bytes > 0) silent_ms_ = 0;
  while (!records_.empty() && records_.front().end <= sent_) {
    records_.pop_front();
    ++records_taken_;
  }
  // The statement in force at sent_ is the last mark at or before it.
  while (marks_.size() > 1 && marks_[1].offset <= sent_) marks_.pop_front();
  // Bytes taken are dropped from the queue once they are most of it.
  const size_t done = static_cast<size_t>(sent_ - base_);
  if (done == queue_.size()) {
    queue_.clear();
    base_ = sent_;
  } else if (done > 64 * 1024 && done > queue_.size() / 2) {
    queue_.erase(0, done);
    base_ = sent_;
  }
}

void ReportStream::NotReady() {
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
  Flush();
  return !printer_.IsOpen() || printer_.Finish();
}

void ReportStream::Echo(std::string_view text) { echo_.Teletype(text); }

}  // namespace printing
