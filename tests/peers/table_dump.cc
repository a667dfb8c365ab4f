// Prints a table through the engine for the peer cross-checks: a line of field descriptions,
// then one line per record (record number, then each field's stored text, or with --printed the
// text the report prints for it, its bytes as stored), bytes outside printable ASCII and the
// backslash written as \xHH, fields separated by tabs.
//   table_dump [--ntx|--ndx] [--all] [--printed] [--tag TAG] TABLE [INDEX]
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "report/value_text.h"
#include "runtime/files/posix_file_system.h"
#include "runtime/table/table.h"

namespace {

void PutEscaped(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E || c == '\\') {
      std::printf("\\x%02X", c);
    } else {
      std::putchar(c);
    }
  }
}

int Fail(const table::Status& s) {
  std::fprintf(stderr, "table_dump: %s: %s (errno %d)\n", s.file().c_str(), s.what().c_str(),
               s.error_number());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  table::IndexKind kind = table::IndexKind::kNtx;
  bool all = false;
  bool printed = false;
  std::string tag;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--ndx")
      kind = table::IndexKind::kNdx;
    else if (arg == "--ntx")
      kind = table::IndexKind::kNtx;
    else if (arg == "--all")
      all = true;
    else if (arg == "--printed")
      printed = true;
    else if (arg == "--tag" && i + 1 < argc)
      tag = argv[++i];
    else
      names.push_back(arg);
  }
  if (names.empty() || names.size() > 2) {
    std::fprintf(stderr,
                 "usage: table_dump [--ntx|--ndx] [--all] [--printed] [--tag TAG] TABLE [INDEX]\n");
    return 2;
  }
  files::PosixFileSystem files;
  table::Table t(kind, files);
  t.SetDeletedHidden(!all);
  table::Status s = t.Open(names[0], names.size() > 1 ? names[1] : "", tag);
  if (!s.ok()) return Fail(s);
  for (const table::Field& f : t.fields()) {
    std::printf("%s%s:%c:%d:%d", &f == &t.fields().front() ? "" : "\t", f.name.c_str(), f.type,
                f.length, f.decimals);
  }
  std::printf("\n");
  std::string text;
  while (!t.Eof()) {
    std::printf("%u", t.RecordNumber());
    for (int n = 1; n <= t.FieldCount(); ++n) {
      table::Value v;
      s = t.GetValue(n, &v);
      if (!s.ok()) return Fail(s);
      std::putchar('\t');
      if (printed) {
        text.clear();
        report::AppendValueText(v, text);
        PutEscaped(text);
      } else {
        PutEscaped(v.text);
      }
    }
    std::printf("\n");
    s = t.Skip();
    if (!s.ok()) return Fail(s);
  }
  return 0;
}
