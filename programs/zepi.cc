// zepi: prints a dBASE table, optionally in the order of an .NDX index.
#include "programs/program_main.h"

int main(int argc, char** argv) {
  return programs::ProgramMain(table::IndexKind::kNdx, argc, argv);
}
