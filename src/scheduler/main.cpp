/*
 * Entry point: passes the arguments to runScheduler and returns its status.
 */
#include "scheduler_cli.h"

int main(int argc, char** argv) { return runScheduler(argc, argv); }
