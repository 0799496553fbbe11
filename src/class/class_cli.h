#pragma once

// The whole `scheduler-class` command: `set` makes a set of exercises, one a
// learner, from one seed; `grade` grades a folder of answer files against
// it. Returns the exit status: 0 when all is done, 1 when a file cannot be
// read or written (for `grade`, also when an answer file is not graded), 2
// for a command line, a class list, a folder or a set that cannot be used.
int runClass(int argc, char** argv);
