// Taking leave of the printer at the program's end.
#include "programs/printer_ending.h"

#include "programs/messages.h"

namespace programs {

std::vector<std::string> LetPrinterGo(printing::Printer& printer) {
  printer.GiveUp();
  return printer.Account();
}

void WritePrinterAccount(std::string_view program, const std::vector<std::string>& account) {
  for (const std::string& line : account) WriteError(program, line);
}

}  // namespace programs
