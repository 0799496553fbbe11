#pragma once

#include <cstdio>

#include "workload.h"

// Reads one decimal integer the way "%d" does: leading white space skipped, an
// optional sign, then digits up to the first other character, which is left
// unread. Where no number can be read (no digits, end of input, a value beyond
// the int range) it returns 0 and sets `failed`; once `failed` is set, every
// later read returns 0 without consuming anything. Throws ReadError when `in`
// cannot be read at all, which is not the same as its end.
int readNumber(std::FILE* in, bool& failed);

// The whole interactive session on standard input and output, drawing the
// workload from `draws`. Returns the exit status: 0, or 1 when standard output
// could not be written or standard input could not be read, which it reports
// in one line on standard error.
int runConsole(Draws draws = Draws::unseeded());
