// zep: prints a dBASE table, optionally in the order of an .NTX index.
#include "programs/program_main.h"

int main(int argc, char** argv) {
  return programs::ProgramMain(table::IndexKind::kNtx, argc, argv);
}
