/*
 * Runs the report with the arguments, its result the exit status.
 */
#include "report_cli.h"

int main(int argc, char** argv) { return runReport(argc, argv); }
