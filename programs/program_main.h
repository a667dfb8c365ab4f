// The body of both programs: the command line, the terminal, the run and its ending. zep and zepi
// differ only in the index kind they pass.
#pragma once

#include "runtime/table/table.h"

namespace programs {

// Answers --help and --version; otherwise runs the program on the real terminal and returns its
// exit status (0 normal endings, 1 error stops). The terminal is restored on every ending.
int ProgramMain(table::IndexKind kind, int argc, char** argv);

}  // namespace programs
