// Run-time error stops and the retry prompts, all on row 0.
#include "runtime/console/errors.h"

#include <string>

#include "runtime/console/cell_text.h"
#include "runtime/console/console.h"

namespace console {
namespace {

// Composes one message line for row 0 and either ends the program with it or asks the operator
// whether to go on. The stop functions all pass through ErrorStop, which leaves by throwing
// ProgramEnd. The open-error prompt goes through RetryPrompt, which returns after Y and throws
// after N. ErrorLine builds the text for both routes, so the screen and the exception carry the
// same wording.
std::string ErrorLine(std::string_view procedure, int line, std::string_view message) {
  std::string text = "Proc ";
  text += procedure;
  text += " line ";
  text += std::to_string(line);
  text += ", ";
  text += message;
  return text;
}

}  // namespace

void ErrorStop(Console& console, std::string_view procedure, int line, std::string_view message,
               std::string_view details) {
  std::string text = ErrorLine(procedure, line, message);
  CellGrid& screen = console.grid();
  screen.ClearToEndOfRow(0, 0);
  screen.Say(0, 0, CellsOfName(text));
  // The throw skips any later wait for a key, so the grid must reach the terminal here or the
  // message would not be seen.
  console.Refresh();
  throw ProgramEnd{1, text, std::string(details)};
}

void CorruptFileStop(Console& console, std::string_view procedure, int line, std::string_view file,
                     std::string_view details) {
  ErrorStop(console, procedure, line, "corrupt file " + std::string(file), details);
}

void UnsupportedFileStop(Console& console, std::string_view procedure, int line,
                         std::string_view file, std::string_view details) {
  ErrorStop(console, procedure, line, "unsupported file " + std::string(file), details);
}

void RetryPrompt(Console& console, std::string_view procedure, int line, std::string_view message) {
  CellGrid& screen = console.grid();
  // Kept so that after Y the caller's output resumes at the same cursor position.
  const int saved_row = screen.Row();
  const int saved_col = screen.Col();
  screen.ClearToEndOfRow(0, 0);
  screen.Say(0, 0, CellsOfName(ErrorLine(procedure, line, message)));
  screen.Say(0, 65, "Retry? (Y/N)");
  for (;;) {
    int key = console.keyboard().Wait();  // refreshes the terminal first
    if (key == 'Y' || key == 'y') break;
    // N ends the program with the prompt left on the screen as it stands.
    if (key == 'N' || key == 'n') throw ProgramEnd{1, ErrorLine(procedure, line, message)};
  }
  screen.ClearToEndOfRow(0, 0);
  screen.SetCursor(saved_row, saved_col);
}

// File "A.DAT" with error 2 gives "open error A.DAT (2)".
std::string OpenErrorMessage(std::string_view file, int error_number) {
  std::string message = "open error ";
  message += file;
  message += " (";
  message += std::to_string(error_number);
  message += ")";
  return message;
}

// Opens nothing itself: a return means Y, and trying again is left to the caller.
void OpenErrorPrompt(Console& console, std::string_view procedure, int line, std::string_view file,
                     int error_number) {
  RetryPrompt(console, procedure, line, OpenErrorMessage(file, error_number));
}

}  // namespace console
