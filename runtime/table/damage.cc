// The words of the damage report.
#include "runtime/table/damage.h"

namespace table {

std::string DescribeDamage(const Damage& damage) {
  const bool memo = damage.kind == DamageKind::kMemoPointer ||
                    damage.kind == DamageKind::kMemoOutside ||
                    damage.kind == DamageKind::kMemoLength;
  std::string line = damage.file + ": " + damage.rule;
  line += memo ? "; memo printed empty in " : "; passed over: ";
  line += damage.count == 1 ? "record " : "records ";
  for (size_t i = 0; i < damage.records.size(); ++i) {
    if (i > 0) line += ", ";
    line += std::to_string(damage.records[i]);
  }
  if (damage.count > damage.records.size()) line += ", ...";
  line += " (" + std::to_string(damage.count) + (damage.count == 1 ? " record)" : " records)");
  return line;
}

}  // namespace table
