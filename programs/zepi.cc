// zepi: prints a dBASE III table, optionally in the order of an .NDX index.
#include "report/program_main.h"

int main(int argc, char** argv) { return report::ProgramMain(table::IndexKind::kNdx, argc, argv); }
