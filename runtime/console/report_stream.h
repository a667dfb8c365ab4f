// The report stream: line-oriented output with two switches, console and printer. Positioned text
// (Screen::Say) always goes to the screen and never reaches the printer.
//
// Output meant for the printer is gathered until Flush(), which returns only when the printer has
// accepted every byte. While it does not, the printer prompt is shown on row 0, naming the
// operation (procedure and line) whose bytes it refused first; Y resends from the first byte not
// accepted, N is an error stop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class Console;
class Printer;

// Names the output statement that produced some bytes, for the printer prompt.
struct OutputTag {
  std::string_view procedure;
  int line = 0;
};

class ReportStream {
 public:
  ReportStream(Console& console, Printer& printer);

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
  // After the report: flushes, then closes the printer. A printer command that failed is an error
  // stop ("printer error"). Does nothing when the printer was never opened.
  void Finish(const OutputTag& tag);

 private:
  struct Mark {
    size_t offset;
    OutputTag tag;
  };
  void Echo(std::string_view text);

  Console& console_;
  Printer& printer_;
  bool console_on_ = true;
  bool printer_on_ = false;
  std::string pending_;
  std::vector<Mark> marks_;
};

}  // namespace console
