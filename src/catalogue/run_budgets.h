// What each task of a run may keep in memory, and whether its output may
// go out as it is made: the same for every task of the run, so worked out
// once, before the first task.
#ifndef QUIVERN_CATALOGUE_RUN_BUDGETS_H
#define QUIVERN_CATALOGUE_RUN_BUDGETS_H

#include <cstddef>
#include <cstdio>

struct run_budgets {
    size_t share;       // the task's share of the output budget
    size_t output;      // body bytes a file's output keeps in memory
    size_t texts;       // bytes the record's store of text events keeps in memory
    size_t programs;    // bytes the record's store of program changes keeps in memory
    size_t tempos;      // bytes the record's store of Set Tempo events keeps in memory
    FILE *through;      // where a record goes as it is made; nullptr: it waits its turn
};

// The budgets of a run of `jobs` jobs, of records or table rows (table) or
// a listing, whose standard output is standard_output.
//
// The share: with one job, the whole output budget B (output_budget, 4 MiB).
// With N jobs the run keeps 4N + 2 tasks at once (pool_slots), which
// together keep no more than N budgets:
//
//     share = B / (4N + 2) x N    (B / (4N + 2) rounded down first),
//             at least 64 KiB (B itself when B is smaller), at most B.
//
// With one job each task is written out before the next is made, and a
// record or a row has no head: it goes through to standard output as it is
// made, with no temporary file for a long one. Written through, the output's
// block only passes bytes on, and a quarter of the share serves it as well
// as the whole; the store of text events, which a large file fills, takes
// the share instead. Otherwise the output has the share and each store a
// quarter of it. Either way the output and the stores of texts and program
// changes keep one and a half shares, and the store of Set Tempo events
// another quarter:
//
//     output = share, texts = share / 4, programs = share / 4
//     through: output = share / 4, texts = share, programs = share / 4
//     tempos = share / 4 (a quarter is never below 1 byte)
run_budgets plan_budgets(int jobs, bool table, FILE *standard_output);

#endif
