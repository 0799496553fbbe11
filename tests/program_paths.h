#pragma once

// Where the programs under test are, and whether they run under the
// sanitizers. The tests' objects are shared by the plain and the sanitized
// test programs; each links its own program_paths.cpp, which says where its
// own variant's programs are.
namespace program_paths {

extern const char* const scheduler;
extern const char* const report;
extern const char* const classroom;
// Whether the programs and their libraries are instrumented with ASan and
// UBSan (a measure of memory means nothing then).
extern const bool sanitized;

}  // namespace program_paths

#define SCHEDULER_PATH (program_paths::scheduler)
#define REPORT_PATH (program_paths::report)
#define CLASS_PATH (program_paths::classroom)
