#pragma once

#include "id_texts.h"

// The tick loop's second half, only for speed: once every process has arrived,
// the ordering no longer moves a process between groups of equal time left, so
// a tick can be written from texts made once per group instead of one id at a
// time. See settled_ticks.cpp for why the texts are right.

// Whether the list headed by `queue` is settled at the start of `tick`: the
// finished records stand first, with arrivals up to `tick`; behind them every
// record has work left and arrives at `tick` exactly, which is where ageing has
// brought every process that arrived before; and the keys ascend from head to
// tail, so that the ordering leaves every record's key where it stands.
bool settledAt(int tick);

// Runs ticks `tick`, `tick` + 1, ... up to `ticks` - 1, or until every process
// has finished, over a list that is settled at `tick`, writing exactly what
// the plain loop (`runPlainTicks` with `sort`) writes, and leaving the records as
// it leaves them. It flushes standard output's buffer first and then writes to
// its descriptor directly, in batches of 256 KiB (at a terminal, a tick at a
// time). Throws WriteError when a write fails; the records are then left as
// they stood when it began, which nothing reads after a failed run.
void runSettledTicks(int tick, int ticks, const IdTexts& ids);
