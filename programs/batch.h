// Batch printing: the report of the form for the answers the command line gives, without a screen,
// a keyboard or ZEP.MEM, through the same engine and the same print run, so the paper is byte for
// byte the form's.
#pragma once

#include "programs/command_line.h"
#include "programs/settings.h"
#include "runtime/table/table.h"

namespace programs {

// Prints the report that `options` ask for and returns the exit status: 0 when the whole report
// reached the printer; 1 for an error stop (the form's messages, and a printer not ready for the
// timeout); 2 for options or settings that cannot be used; 128 plus the signal when SIGINT,
// SIGTERM or SIGHUP cancelled it. Every message goes to standard error.
int RunBatch(table::IndexKind kind, const BatchOptions& options, const Environment& environment);

}  // namespace programs
