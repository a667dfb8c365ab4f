// zep: prints a dBASE III table, optionally in the order of an .NTX index.
#include "report/program_main.h"

int main(int argc, char** argv) { return report::ProgramMain(table::IndexKind::kNtx, argc, argv); }
