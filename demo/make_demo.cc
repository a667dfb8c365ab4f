// Writes the bundled demo tables: CUSTOMER (every field type, memos, deleted records) with a name
// index of each kind; ORDERS, a table of many records; and PRODUCTS, a Visual FoxPro table with
// its .FPT memo file and the binary field types, with a name index of each kind.
// Usage: make_demo DIRECTORY
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/dialect_fixtures.h"
#include "tests/fixtures/fixtures.h"

namespace {

// One CUSTOMER record, its values already text and in the order of the table's fields, so
// WriteCustomers can pass them on unconverted.
struct Customer {
  const char* number;
  const char* name;
  const char* city;
  const char* balance;
  const char* since;  // YYYYMMDD, or blank
  // T, F, or a space where the flag is left unset, as in C0007.
  const char* active;
  const char* notes;
  bool deleted;
};

// Position sets the record number: C0001 is record 1, and deleted rows count too. WriteOrders
// draws customer numbers from 1 to 14, so a row added or removed here needs a matching change
// there. Carstens Ltd stands twice, which gives the name indexes a duplicate key.
const Customer kCustomers[] = {
    {"C0001", "Hartmann Tools", "Bremen", "1520.50", "19870312", "T",
     "Pays on time.\r\nAsks for the catalogue every spring.", false},
    {"C0002", "Albers & Sons", "Hamburg", "0.00", "19880101", "T", "", false},
    {"C0003", "Zeller Print Shop", "Kiel", "-312.75", "19890615", "F",
     "Account on hold since the move.", false},
    {"C0004", "Baker Supplies", "Lubeck", "88.10", "19900220", "T",
     "New address:\r\nHafenstrasse 12\r\n23552 Lubeck", false},
    {"C0005", "Old Mill Bakery", "Rostock", "250.00", "19850909", "F", "Closed in 1991.", true},
    {"C0006", "Meyer Office", "Bremen", "12345.67", "19911111", "T", "", false},
    {"C0007", "Nordlicht Radio", "Wismar", "3.05", "", " ", "Date of first order unknown.", false},
    {"C0008", "Quick Copy", "Hamburg", "980.00", "19920430", "T", "", true},
    {"C0009", "Fischer Boats", "Kiel", "45000.00", "19860701", "T",
     "Large orders in summer.\r\nCall before delivery.\r\nDock gate closes at 16:00.", false},
    {"C0010", "Evers Garden", "Husum", "-5.50", "19930302", "F", "", false},
    {"C0011", "Carstens Ltd", "Flensburg", "700.25", "19940818", "T", "Second account: C0014.",
     false},
    {"C0012", "Duplicate Entry", "Bremen", "0.00", "19940818", "F", "Entered twice by mistake.",
     true},
    {"C0013", "Ingwersen Farm", "Heide", "61.40", "19950105", "T", "", false},
    {"C0014", "Carstens Ltd", "Flensburg", "15.00", "19950210", "T", "", false},
};

void WriteCustomers(const std::string& dir) {
  const std::vector<fixtures::FieldSpec> fields = {
      {"CUSTNO", 'C', 5}, {"NAME", 'C', 20},  {"CITY", 'C', 12},  {"BALANCE", 'N', 10, 2},
      {"SINCE", 'D', 8},  {"ACTIVE", 'L', 1}, {"NOTES", 'M', 10},
  };
  std::vector<fixtures::Row> rows;
  std::vector<std::pair<std::string, uint32_t>> keys;
  uint32_t recno = 0;
  for (const Customer& c : kCustomers) {
    // Values are matched to `fields` by position, so the two lists must be reordered together.
    rows.push_back({c.deleted, {c.number, c.name, c.city, c.balance, c.since, c.active, c.notes}});
    std::string key = c.name;
    // Pads the key with spaces to the width of NAME, which is also the key length given to both
    // index writers: "Hartmann Tools" has 14 characters and gets 6 spaces. A name over 20 would be
    // cut.
    key.resize(20, ' ');
    // Incremented before use because record numbers start at 1. Deleted rows get a key as well.
    keys.emplace_back(key, ++recno);
  }
  // Only the keys are compared; the stable sort leaves equal ones in record order, so Carstens Ltd
  // keeps record 11 before 14.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  fixtures::WriteTable(dir + "/CUSTOMER.DBF", fields, rows);
  fixtures::WriteNtx(dir + "/CUSTNAME.NTX", "NAME", 20, keys);
  fixtures::WriteNdx(dir + "/CUSTNAME.NDX", "NAME", 20, keys);
}

// A fixed pseudo-random sequence, so that the files come out the same on every run.
uint32_t Next(uint32_t& seed) {
  // The state belongs to the caller, so adding or removing a draw shifts the values drawn after
  // it. The unsigned product wraps modulo 2^32, which the generator relies on.
  seed = seed * 1103515245u + 12345u;
  // Takes bits 16 to 30, a result from 0 to 32767, because the low bits of such a generator repeat
  // after short periods.
  return (seed >> 16) & 0x7FFF;
}

void WriteOrders(const std::string& dir) {
  const std::vector<fixtures::FieldSpec> fields = {
      {"ORDERNO", 'N', 6},   {"CUSTNO", 'C', 5}, {"ORDERED", 'D', 8},
      {"AMOUNT", 'N', 9, 2}, {"PAID", 'L', 1},
  };
  std::vector<fixtures::Row> rows;
  uint32_t seed = 1987;
  for (int n = 1; n <= 5000; ++n) {
    char customer[8];
    // Gives C0001 to C0014, so that an order's CUSTNO has its row in kCustomers, though that row
    // may be a deleted one.
    std::snprintf(customer, sizeof customer, "C%04u", 1 + Next(seed) % 14);
    char date[12];
    // Years run from 1988 to 1995; days stop at 28 so that the date exists in any month.
    std::snprintf(date, sizeof date, "%04u%02u%02u", 1988 + Next(seed) % 8, 1 + Next(seed) % 12,
                  1 + Next(seed) % 28);
    // A draw alone would end at 327.67. Times 37 it reaches 1212379, and the remainder keeps
    // amounts up to 9999.99, within the field's 9 characters: a draw of 30000 gives 1110000, then
    // 110000 cents, or 1100.00.
    unsigned cents = Next(seed) * 37 % 1000000;
    char amount[16];
    std::snprintf(amount, sizeof amount, "%u.%02u", cents / 100, cents % 100);
    // Marks about one order in 97 as deleted.
    bool deleted = Next(seed) % 97 == 0;
    rows.push_back(
        {deleted, {std::to_string(n), customer, date, amount, Next(seed) % 3 ? "T" : "F"}});
  }
  fixtures::WriteTable(dir + "/ORDERS.DBF", fields, rows);
}

// Unlike Customer, holds stock, price and time as numbers, which WriteProducts turns into the
// bytes of the binary fields.
struct Product {
  const char* number;
  const char* name;
  int32_t stock;
  // The lantern's 895000 is 89.50.
  int64_t price;                  // in 1/10000
  // `minutes` counts from midnight: 9 * 60 + 30 is 570, or 09:30.
  int year, month, day, minutes;  // last changed (year 0: never)
  const char* notes;
  const char* active;
  bool deleted;
};

const Product kProducts[] = {
    {"P-0100", "Ship's lantern", 14, 895000, 1996, 3, 4, 9 * 60 + 30,
     "Brass, oil or electric.\r\nShips in a wooden crate.", "T", false},
    {"P-0101", "Compass, pocket", 120, 129900, 1997, 11, 20, 14 * 60 + 5, "", "T", false},
    {"P-0102", "Chart table lamp", 0, 452500, 1995, 6, 30, 8 * 60, "Out of stock until spring.",
     "F", false},
    {"P-0103", "Anchor light", -2, 1999900, 1998, 1, 2, 17 * 60 + 45,
     "Two sold before the delivery came in.", "T", false},
    {"P-0104", "Barometer", 7, 2750000, 0, 0, 0, 0, "", "T", false},
    {"P-0105", "Rope, 50 m", 35, 380000, 1996, 8, 15, 12 * 60, "Discontinued.", "F", true},
    {"P-0106", "Brass bell", 3, 1150050, 1999, 12, 31, 23 * 60 + 59, "", "T", false},
};

void WriteProducts(const std::string& dir) {
  std::vector<fixtures::DialectRow> rows;
  std::vector<std::pair<std::string, uint32_t>> keys;
  uint32_t recno = 0;
  for (const Product& p : kProducts) {
    // Year 0 yields an empty value, so JulianDay is not called with month and day 0. Otherwise the
    // minutes become milliseconds: 570 gives 34200000, and the day's last minute still fits 32
    // bits.
    const std::string updated =
        p.year == 0 ? std::string()
                    : fixtures::DateTimeBytes(fixtures::JulianDay(p.year, p.month, p.day),
                                              static_cast<uint32_t>(p.minutes) * 60000);
    // The order must follow the field list given to VisualFoxProTable below.
    rows.push_back({p.deleted,
                    {p.number, p.name, fixtures::Int32Bytes(p.stock), fixtures::Int64Bytes(p.price),
                     updated, p.notes, p.active}});
    std::string key = p.name;
    key.resize(20, ' ');
    keys.emplace_back(key, ++recno);
  }
  // Puts the records in the order 4, 5, 7, 3, 2, 6, 1, from Anchor light to Ship's lantern; both
  // indexes are written from this one list.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  fixtures::WriteDialectTable(dir + "/PRODUCTS.DBF",
                              fixtures::VisualFoxProTable({{"PRODNO", 'C', 6},
                                                           {"PRODNAME", 'C', 20},
                                                           {"STOCK", 'I', 4},
                                                           {"PRICE", 'Y', 8},
                                                           {"UPDATED", 'T', 8},
                                                           {"NOTES", 'M', 4},
                                                           {"ACTIVE", 'L', 1}},
                                                          rows));
  fixtures::WriteNtx(dir + "/PRODNAME.NTX", "PRODNAME", 20, keys);
  fixtures::WriteNdx(dir + "/PRODNAME.NDX", "PRODNAME", 20, keys);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo DIRECTORY\n");
    return 2;
  }
  // The three calls share no state and may run in any order; orders refer to customers just by the
  // number range.
  WriteCustomers(argv[1]);
  WriteOrders(argv[1]);
  WriteProducts(argv[1]);
  return 0;
}
