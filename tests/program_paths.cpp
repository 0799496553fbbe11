#include "program_paths.h"

// Each test program says where the programs it runs are when it is compiled;
// one that runs none of them looks for them on the PATH.
#ifndef SCHEDULER_PROGRAM
#define SCHEDULER_PROGRAM "scheduler"
#endif
#ifndef REPORT_PROGRAM
#define REPORT_PROGRAM "scheduler-report"
#endif
#ifndef CLASS_PROGRAM
#define CLASS_PROGRAM "scheduler-class"
#endif

namespace program_paths {

const char* const scheduler = SCHEDULER_PROGRAM;
const char* const report = REPORT_PROGRAM;
const char* const classroom = CLASS_PROGRAM;
#ifdef PROGRAMS_SANITIZED
const bool sanitized = true;
#else
const bool sanitized = false;
#endif

}  // namespace program_paths
