// Damage passed over while a table is read: records the file does not hold, index entries that
// name no record of the table, memos that cannot be read. The table goes on without them; the
// log keeps, for each kind of damage in each file, what was found first and the records it took.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace table {

enum class DamageKind {
  kRecordNotHeld,      // a record the table file does not hold (cut short, or a count too high)
  kIndexEntryOutside,  // an index entry naming a record outside the table
  kIndexEntryAgain,    // an index entry naming a record an earlier entry named
  kMemoPointer,        // a memo field that holds no block number
  kMemoOutside,        // a memo whose block lies beyond the end of its memo file
  kMemoInHeader,       // a memo whose block lies in its memo file's header
  kMemoNotAMemo,       // a memo whose block holds no memo (an .FPT block of another type)
  kMemoLength,         // a memo whose length runs past the end of its memo file
};

struct Damage {
  DamageKind kind;
  std::string file;  // the damaged file, as the directory spells it
  std::string rule;  // what is wrong, in words, as met first ("memo block 4711 beyond ...")
  std::vector<uint32_t> records;  // the first records affected, at most kShown
  uint64_t count = 0;             // how many records in all
  uint32_t last = 0;              // the last record counted
  static constexpr size_t kShown = 10;
};

class DamageLog {
 public:
  // Notes that `count` records from `recno` on were passed over for damage of `kind` in `file`;
  // `rule` is called (only when this kind is met in this file for the first time) to say what is
  // wrong. A record noted just before for the same damage is not counted again.
  template <typename Rule>
  void Add(DamageKind kind, std::string_view file, uint32_t recno, Rule rule, uint64_t count = 1) {
    Damage* d = nullptr;
    for (Damage& e : entries_) {
      if (e.kind == kind && e.file == file) d = &e;
    }
    if (d == nullptr) {
      entries_.push_back({kind, std::string(file), rule(), {}, 0});
      d = &entries_.back();
    } else if (!d->records.empty() && d->last == recno && count == 1) {
      return;
    }
    for (uint64_t i = 0; i < count && d->records.size() < Damage::kShown; ++i) {
      d->records.push_back(static_cast<uint32_t>(recno + i));
    }
    d->last = static_cast<uint32_t>(recno + count - 1);
    d->count += count;
  }
  // In the order they were first met.
  const std::vector<Damage>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Damage> entries_;
};

// "1 record", "2 records".
std::string RecordsText(uint64_t count);

// One line for standard error: "FILE: RULE; passed over: records 3, 9 (2 records)", or for a
// memo "FILE: RULE; memo printed empty in record 3 (1 record)".
std::string DescribeDamage(const Damage& damage);

}  // namespace table
