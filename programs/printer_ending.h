// How every ending of either program takes leave of the printer: a printer command it has not
// finished with is let go within its bounded time, and a printer that failed says why on standard
// error, after the program's own line, once the terminal is restored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/printing/printer.h"

namespace programs {

// Lets the printer go (printing::Printer::GiveUp) and returns its account: why it failed, if it
// did; nothing otherwise.
std::vector<std::string> LetPrinterGo(printing::Printer& printer);

// The account's lines on standard error, each as "PROGRAM: line".
void WritePrinterAccount(std::string_view program, const std::vector<std::string>& account);

}  // namespace programs
