// The report stream: gathers the printer's bytes with the statement that produced them and sends
// them when flushed, handing a refusal to its owner; echoes on the console.
#include "runtime/console/report_stream.h"

#include <algorithm>

#include "runtime/console/cell_grid.h"
#include "runtime/console/printer.h"

namespace console {
namespace {

// Tags of one statement usually share their procedure name's storage: compared by address first.
bool SameTag(const OutputTag& a, const OutputTag& b) {
  if (a.line != b.line || a.procedure.size() != b.procedure.size()) return false;
  return a.procedure.data() == b.procedure.data() || a.procedure == b.procedure;
}

}  // namespace

ReportStream::ReportStream(CellGrid& echo, Printer& printer, NotReadyHandler not_ready)
    : echo_(echo), printer_(printer), not_ready_(std::move(not_ready)) {}

void ReportStream::NewLine(const OutputTag& tag) { Append("\r\n", tag); }

void ReportStream::Append(std::string_view text, const OutputTag& tag) {
  if (console_on_) Echo(text);
  if (!printer_on_ || text.empty()) return;
  if (marks_.empty() || !SameTag(marks_.back().tag, tag)) marks_.push_back({pending_.size(), tag});
  pending_.append(text);
}

void ReportStream::Flush() {
  size_t sent = 0;
  while (sent < pending_.size()) {
    int error_number = 0;
    bool ok = printer_.Open(&error_number);
    if (ok) {
      long taken = printer_.Write(pending_.data() + sent, pending_.size() - sent, &error_number);
      if (taken > 0) {
        sent += std::min(static_cast<size_t>(taken), pending_.size() - sent);
        continue;
      }
      printer_.Reset();  // a refused write leaves the printer to be opened again
    }
    // The operation whose bytes were refused first: the last mark at or before `sent`.
    auto mark = std::upper_bound(marks_.begin(), marks_.end(), sent,
                                 [](size_t offset, const Mark& m) { return offset < m.offset; });
    const OutputTag& tag = (mark == marks_.begin() ? marks_.front() : *(mark - 1)).tag;
    not_ready_(tag);
  }
  pending_.clear();  // keeps its capacity for the next record
  marks_.clear();
}

bool ReportStream::Finish() {
  Flush();
  return !printer_.IsOpen() || printer_.Finish();
}

// Writes at the screen cursor as a teletype would: CR to column 0, LF to the next row, the
// screen scrolling up from the last row; other bytes are stored as characters.
void ReportStream::Echo(std::string_view text) {
  CellGrid& screen = echo_;
  auto& cells = screen.cells();
  int row = screen.Row();
  int col = screen.Col();
  auto line_feed = [&] {
    if (row < kRows - 1) {
      ++row;
      return;
    }
    std::copy(cells.begin() + kCols, cells.end(), cells.begin());
    std::fill(cells.end() - kCols, cells.end(), Cell{' ', screen.StandardAttr()});
  };
  for (char c : text) {
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      line_feed();
    } else {
      cells[row * kCols + col] = Cell{static_cast<uint8_t>(c), screen.StandardAttr()};
      if (++col == kCols) {
        col = 0;
        line_feed();
      }
    }
  }
  screen.SetCursor(row, col);
}

}  // namespace console
