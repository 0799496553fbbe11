#pragma once

#include <cstdint>

#include "workload.h"

// Simulates `ticks` ticks of one processor over `queue`, which must already be
// in scheduling order. Each tick prints the running process and the processes
// behind it. The loop stops early once every process has finished. Throws
// WriteError, with the tick unfinished, when standard output cannot be written.
//
// The running process is the first record with work left. The loop assumes,
// and the ordering guarantees, that a record with no work left never sits
// behind the running one: the ready queue lists every record behind it, and
// only those records (and the running one) are aged.
//
// Once the list is settled (every process has arrived, see settled_ticks.h)
// the rest of the run is written from texts made once per group of equal time
// left, only for speed.
void readyRT(int ticks);  // shortest remaining time first
void readyJF(int ticks);  // shortest job first: the same loop

// The loop behind readyRT and readyJF written the plain way, every tick one id
// at a time, reordering the queue with `order` after every tick (the program
// orders with `sort`). With `sort` it is the reference the settled path is
// held to; with the pairwise exchange, the reference `sort` is held to and
// measured against.
void runPlainTicks(int ticks, void (*order)());

// Shortest job first over processes that arrive at different times: once a
// process runs, it keeps the processor until it has finished. The next one is
// chosen as above: after ageing and ordering, the first record with work left.
// Each tick's ready queue lists every other process with work left, in queue
// order; ageing touches every process with work left. When every arrival is
// 0, it writes exactly what `readyJF` writes. It takes the settled path too.
void readyJFWithArrivals(int ticks);

// The loop behind readyJFWithArrivals written the plain way, reordering with
// `order`, as `runPlainTicks`.
void runPlainJobFirstTicks(int ticks, void (*order)());

// The textbook's rules, on request: no process runs before its arrival (a tick
// on which none with work left has arrived is idle), and the ready queue lists
// the arrived processes with work left, other than the running one, in the
// order they would run: least time left, then earlier arrival, then lower id.
// SRTF switches only to a process with strictly less time left; SJF keeps the
// running process until it finishes and then starts the first of that order.
// `ticks` counts the ticks that run a process; idle ticks come on top. The
// records' arrivals are left as listed.
void readyRTTextbook(int ticks);
void readyJFTextbook(int ticks);

// The loop behind readyRTTextbook (`preemptive`) and readyJFTextbook, its
// clock starting at `firstTick`, which they pass as 0. The clock is 64-bit:
// the idle ticks come on top of bursts that may add up to INT_MAX. A test
// starts it near the end of the 32-bit range.
void runTextbookTicks(std::int64_t firstTick, int ticks, bool preemptive);

// Every policy under the textbook's rules, one loop: the bookkeeping of a tick
// (arrivals, idle ticks, writing the tick, finishing) is shared, and each
// policy gives only its rule: how the waiting processes are ordered, and
// whether the running process gives up the processor.
//
// Processes enter the queue on their arrival, those of one tick by lower id.
// FCFS and round robin keep the queue in the order of entering it; SJF, SRTF
// and priority order it by their key (time left, or priority), then earlier
// arrival, then lower id. A preemptive policy (SRTF, priority-preemptive)
// takes the processor away only for a strictly better key; round robin after
// `settings.quantum` ticks on end, when another process waits (otherwise the
// process goes on, on a fresh quantum). Such a process goes back into the
// queue: by its key, or, under round robin, at the tail, behind or ahead of
// the tick's arrivals as `settings.requeue` says. The ready queue lists the
// waiting processes in the order they would run. Priority policies need
// `settings.priorities`. The clock starts at `firstTick`, as above.
//
// The program's loop, only for speed: it decides a tick only where the queue
// or the running process changes, and writes the ticks in between as copies
// of a text kept up to date as processes enter and leave the queue. It
// flushes standard output's buffer first and then writes to its descriptor
// directly, in batches of 256 KiB (at a terminal, a tick at a time). Throws
// WriteError when a write fails; the records are then left part way, which
// nothing reads after a failed run.
void runPolicyTicks(std::int64_t firstTick, int ticks, Policy policy,
                    const PolicySettings& settings);

// The same loop written the plain way, every tick decided and written one id
// at a time through standard output's buffer: the reference runPolicyTicks is
// held to, byte for byte and record for record.
void runPlainPolicyTicks(std::int64_t firstTick, int ticks, Policy policy,
                         const PolicySettings& settings);
