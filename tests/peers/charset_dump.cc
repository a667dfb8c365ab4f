// Prints the character fields of a table as the report prints them into UTF-8 (the report's value
// text through the printer's converter), for the peer cross-check of the code-page conversion: a
// first line "codepage N" (the code page the text was read in: the one given, else the one the
// language-driver byte names, else 437), then one line per record, the record number and each C
// field, separated by tabs. Control bytes and the backslash are written as \xHH.
//   charset_dump [--codepage N] TABLE
#include <cstdio>
#include <optional>
#include <string>

#include "report/value_text.h"
#include "runtime/charset/code_page.h"
#include "runtime/charset/printer_charset.h"
#include "runtime/charset/text_converter.h"
#include "runtime/files/posix_file_system.h"
#include "runtime/table/table.h"

namespace {

void PutEscaped(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '\\') {
      std::printf("\\x%02X", c);
    } else {
      std::putchar(c);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string code_page, name;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--codepage" && i + 1 < argc) {
      code_page = argv[++i];
    } else {
      name = arg;
    }
  }
  if (name.empty()) {
    std::fprintf(stderr, "usage: charset_dump [--codepage N] TABLE\n");
    return 2;
  }
  files::PosixFileSystem files;
  table::Table t(table::IndexKind::kNtx, files);
  table::Status s = t.Open(name, "");
  if (!s.ok()) {
    std::fprintf(stderr, "charset_dump: %s: %s\n", s.file().c_str(), s.what().c_str());
    return 2;
  }
  std::string error;
  std::optional<charset::CharacterChoice> choice =
      charset::ParseCharacterSettings(code_page, "UTF-8", false, &error);
  if (!choice) {
    std::fprintf(stderr, "charset_dump: %s\n", error.c_str());
    return 2;
  }
  const charset::TextConverter converter = charset::MakeConverter(*choice, t.LanguageDriver());
  std::printf("codepage %d\n",
              charset::TableCodePage(charset::ParseCodePageSetting(code_page), t.LanguageDriver()));
  std::string line;
  while (!t.Eof()) {
    std::printf("%u", t.RecordNumber());
    for (int n = 1; n <= t.FieldCount(); ++n) {
      if (t.fields()[n - 1].type != 'C') continue;
      table::Value v;
      s = t.GetValue(n, &v);
      if (!s.ok()) return 2;
      line.clear();
      report::AppendValueText(v, converter, line);
      std::putchar('\t');
      PutEscaped(line);
    }
    std::printf("\n");
    s = t.Skip();
    if (!s.ok()) return 2;
  }
  return 0;
}
