// Fuzzes the memory-file reader behind the settings file ZEP.MEM: the input is the file. It is read
// whole and again in small uneven pieces (as a read(2) loop delivers it), and both readings must
// agree; the text values found must come back unchanged through the writer and the reader.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/table/mem_file.h"

namespace {

bool Same(const table::mem::Record& a, const table::mem::Record& b) {
  auto bits = [](double d) {
    uint64_t u;
    std::copy_n(reinterpret_cast<const char*>(&d), sizeof u, reinterpret_cast<char*>(&u));
    return u;
  };
  return a.name == b.name && a.type == b.type && a.text == b.text &&
         bits(a.number) == bits(b.number) && a.width == b.width && a.decimals == b.decimals &&
         a.julian_day == b.julian_day && a.logical == b.logical;
}

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "mem_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<table::mem::Record> whole = table::mem::ParseRecords(bytes);

  std::vector<table::mem::Record> pieces;
  std::string_view rest = bytes;
  size_t piece = 1 + size % 7;
  table::mem::ReadRecords(
      [&](char* buffer, size_t want) {
        size_t n = std::min({want, rest.size(), piece});
        std::copy_n(rest.data(), n, buffer);
        rest.remove_prefix(n);
        piece = piece % 7 + 1;
        return n;
      },
      [&](const table::mem::Record& r) { pieces.push_back(r); });
  if (pieces.size() != whole.size()) Broken("piecewise reading found another number of records");
  for (size_t i = 0; i < whole.size(); ++i) {
    if (!Same(whole[i], pieces[i])) Broken("piecewise reading found another record");
    if (whole[i].name.empty() || whole[i].name.size() > 10) Broken("name outside 1..10 characters");
  }

  std::vector<std::pair<std::string, std::string>> texts;
  for (const table::mem::Record& r : whole) {
    if (r.type == 'C') texts.emplace_back(r.name, r.text);
  }
  std::vector<table::mem::Record> again =
      table::mem::ParseRecords(table::mem::FormatTextRecords(texts));
  std::vector<std::pair<std::string, std::string>> back;
  for (const table::mem::Record& r : again) back.emplace_back(r.name, r.text);
  std::sort(texts.begin(), texts.end());
  std::sort(back.begin(), back.end());
  if (texts != back) Broken("text values changed through the writer and the reader");
  return 0;
}
