// The record line of the print run, laid out once before the first record: every entry of FLDS
// is resolved to its field and to the way its stored bytes become printed text, so that each
// record's line is written straight from the record's bytes, with no look-up per value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/state.h"
#include "runtime/printing/report_stream.h"
#include "runtime/table/table.h"

namespace report {

class RecordLine {
 public:
  // Resolves the entries of FLDS that print (entry 1 whatever FLDCNT says, as the heading labels
  // it); a name that names no field ends the program, naming the record line's statement.
  explicit RecordLine(State& s);

  // Hands the current record's line to the report stream. Fields follow one another after one
  // blank; a memo field after the first entry starts a new line, and the fields after it continue
  // there.
  void Print(State& s);

 private:
  // How a column's stored bytes become its text. The first five are written in place, in a width
  // known (at most) before the record is read: character text as stored or converted into the
  // printer's character set, numbers, dates, logicals. kValue goes through the value appenders
  // (the binary types of later dialects, a memo as the first entry); kMemo is a memo after the
  // first entry, on a line of its own.
  enum class Layout { kStored, kConverted, kNumber, kDate, kLogical, kValue, kMemo };
  struct Column {
    Layout layout;
    int number;                 // field number, from 1
    const table::Field* field;  // its field
    size_t offset;              // of its stored bytes in the record
    size_t length;              // of the stored bytes
    size_t width;               // of the text written in place (at most, when converted)
    size_t decimals;            // of a number
  };

  Column Resolve(State& s, const std::string& entry, int line) const;
  // Writes the column's text at `p` from the current record's bytes; returns its end.
  char* Write(State& s, const Column& column, const char* record, int line, char* p);
  // Writes a kValue column's text at `out` in line_, which may move to grow; returns its end.
  char* WriteValue(State& s, const Column& column, int line, char* out);
  // Writes a memo column at `out`: its line start, and its text when it is short (converted as
  // the printer's character set asks); a long text is handed on by itself. Returns where the line
  // goes on.
  char* WriteMemo(State& s, const Column& column, char* out);
  // The statement `tag` writes the line from `at` on.
  void Begin(const printing::OutputTag& tag, const char* at);
  // Hands the line up to `end` to the report stream; returns the start of an empty line.
  char* HandOn(State& s, const char* end);

  // A memo text up to this long is copied into the line; a longer one goes to the queue whole.
  static constexpr size_t kHeldMemoBytes = 64 * 1024;

  std::vector<Column> columns_;  // the entries that print, in order; columns_[0] is entry 1
  // The text between two line starts, written in place. It always has room for every column
  // written in place (fixed_bytes_) beyond the text so far, so that those never check.
  std::string line_;
  size_t fixed_bytes_ = 2;
  std::string value_;  // a kValue column's text, before it joins the line
  std::vector<printing::ReportStream::Part> parts_;  // the statements of the line's text
  size_t part_count_ = 0;                            // ... so far
  std::string no_memo_;  // a memo field's bytes when its record has no memo
  printing::OutputTag first_tag_, value_tag_, memo_tag_;
};

}  // namespace report
