#pragma once

// The whole `scheduler` command. Without arguments it is the interactive
// session; options give a seed, a workload, a policy and a count, or ask for
// the workload alone. Returns the exit status: 0 for a run, 1 when a stream
// fails, 2 for options or a workload that cannot be used.
int runScheduler(int argc, char** argv);
