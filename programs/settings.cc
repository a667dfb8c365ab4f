// Reading and checking the ZEP_ settings.
#include "programs/settings.h"

#include <cstdlib>

#include "runtime/charset/printer_charset.h"
#include "runtime/charset/setting_text.h"

namespace programs {

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Blank text means the default of 10 seconds. Signs, fractions and units are refused, since every
// character left after trimming must be a digit.
std::optional<int> ParsePrinterTimeoutSeconds(std::string_view value) {
  value = charset::TrimBlanks(value);
  if (value.empty()) return 10;
  // Four digits are enough for 3600 and keep the sum below from overflowing; "0010" is read as 10,
  // but "00010" is refused.
  if (value.size() > 4) return std::nullopt;
  int seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  if (seconds < 1 || seconds > 3600) return std::nullopt;
  return seconds;
}

bool ReadSettings(const Environment& environment, Settings* settings, std::string* error) {
  // Unset and empty both become "", so the parsers below cannot tell them apart.
  auto value = [&environment](const char* name) { return environment(name).value_or(""); };
  settings->printer = printing::ParsePrinterSetting(value("ZEP_PRINTER"));

  const std::string timeout = value("ZEP_PRINTER_TIMEOUT");
  std::optional<int> seconds = ParsePrinterTimeoutSeconds(timeout);
  if (!seconds) {
    *error = "ZEP_PRINTER_TIMEOUT: " + charset::Quoted(timeout) +
             " is not a whole number of seconds from 1 to 3600";
    return false;
  }
  // At most 3600000, which fits an int.
  settings->printer_timeout_ms = *seconds * 1000;

  // Depends on settings->printer, so that must be parsed first. `error` is passed along because no
  // message is written here.
  std::optional<charset::CharacterChoice> characters = charset::ParseCharacterSettings(
      value("ZEP_CODEPAGE"), value("ZEP_PRINTER_CHARSET"),
      settings->printer.kind == printing::PrinterKind::kSpooler, error);
  if (!characters) return false;
  settings->characters = *characters;
  return true;
}

}  // namespace programs
