// The words of the damage report.
#include "runtime/table/damage.h"

namespace table {
namespace {

bool IsMemoDamage(DamageKind kind) {
  // A kind not listed here falls to the default, so DescribeDamage words it as records passed
  // over; a new memo kind must be added.
  switch (kind) {
    case DamageKind::kMemoPointer:
    case DamageKind::kMemoOutside:
    case DamageKind::kMemoInHeader:
    case DamageKind::kMemoNotAMemo:
    case DamageKind::kMemoLength:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string RecordsText(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

std::string DescribeDamage(const Damage& damage) {
  std::string line = damage.file + ": " + damage.rule;
  line += IsMemoDamage(damage.kind) ? "; memo printed empty in " : "; passed over: ";
  line += damage.count == 1 ? "record " : "records ";
  for (size_t i = 0; i < damage.records.size(); ++i) {
    if (i > 0) line += ", ";
    line += std::to_string(damage.records[i]);
  }
  // The list stops at Damage::kShown while count goes on: with 12 records noted, ten numbers are
  // followed by ", ..." and then "(12 records)".
  if (damage.count > damage.records.size()) line += ", ...";
  line += " (" + RecordsText(damage.count) + ")";
  return line;
}

}  // namespace table
