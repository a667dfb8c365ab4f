// The report stream: line-oriented output with two switches, console and printer. Positioned text
// (CellGrid::Say) always goes to the screen and never reaches the printer.
//
// Output meant for the printer is gathered until Flush(), which returns only when the printer has
// accepted every byte. While it does not, the stream hands the operation (procedure and line)
// whose bytes the printer refused first to the not-ready handler that its owner supplies; when
// that returns, the stream resends from the first byte not accepted. (The handler ends the
// program to give up.)
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class Printer;
class CellGrid;

// Names the output statement that produced some bytes, for the printer prompt.
struct OutputTag {
  std::string_view procedure;
  int line = 0;
};

class ReportStream {
 public:
  using NotReadyHandler = std::function<void(const OutputTag& refused_first)>;

  // `echo` is the screen the console switch writes to.
  ReportStream(CellGrid& echo, Printer& printer, NotReadyHandler not_ready);

  void SetConsole(bool on) { console_on_ = on; }
  void SetPrinter(bool on) { printer_on_ = on; }
  bool console() const { return console_on_; }
  bool printer() const { return printer_on_; }

  // A carriage return and a line feed.
  void NewLine(const OutputTag& tag);
  // The text, with nothing before or after it.
  void Append(std::string_view text, const OutputTag& tag);
  // Sends what was gathered; returns when the printer took all of it.
  void Flush();
  // After the report: flushes, then closes the printer (for a command, waits for it). False when
  // a printer command ended with a failure status. True when the printer was never opened.
  bool Finish();

 private:
  struct Mark {
    size_t offset;
    OutputTag tag;
  };
  void Echo(std::string_view text);

  CellGrid& echo_;
  Printer& printer_;
  NotReadyHandler not_ready_;
  bool console_on_ = true;
  bool printer_on_ = false;
  std::string pending_;
  std::vector<Mark> marks_;
};

}  // namespace console
