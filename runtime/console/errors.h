// Run-time error stops and the prompts on row 0. Each ending throws ProgramEnd.
#pragma once

#include <string>
#include <string_view>

#include "runtime/console/program_end.h"

namespace console {

class Console;

// Clears row 0, writes "Proc PROCEDURE line LINE, MESSAGE" there and ends the program (status 1).
// `details` (lines without a final line end) go to standard error after the row-0 line.
[[noreturn]] void ErrorStop(Console& console, std::string_view procedure, int line,
                            std::string_view message, std::string_view details = {});
// The error stop for a damaged file: "..., corrupt file NAME".
[[noreturn]] void CorruptFileStop(Console& console, std::string_view procedure, int line,
                                  std::string_view file, std::string_view details = {});
// The error stop for a file in a layout the program does not read: "..., unsupported file NAME".
[[noreturn]] void UnsupportedFileStop(Console& console, std::string_view procedure, int line,
                                      std::string_view file, std::string_view details = {});

// Clears row 0, writes "Proc PROCEDURE line LINE, MESSAGE" and "Retry? (Y/N)" at (0, 65), and waits
// for Y, y, N or n (other keys are ignored). Y blanks row 0 and returns; N ends the program
// (status 1, the same line as the message) and leaves the prompt on the screen unchanged.
void RetryPrompt(Console& console, std::string_view procedure, int line, std::string_view message);
// "open error FILE (ERRNO)": the message of a file that could not be opened.
std::string OpenErrorMessage(std::string_view file, int error_number);
// The open-error prompt: RetryPrompt with the OpenErrorMessage.
void OpenErrorPrompt(Console& console, std::string_view procedure, int line, std::string_view file,
                     int error_number);

}  // namespace console
