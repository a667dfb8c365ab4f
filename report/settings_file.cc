// The settings file "ZEP.MEM": the remembered table name, index name and all-fields answer.
#include "report/procedures.h"

namespace report {

void RestoreSettings(State& s) { (void)s; }

void SaveSettings(State& s) { (void)s; }

}  // namespace report
