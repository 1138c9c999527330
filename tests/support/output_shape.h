// What a run may print when storage runs out part way through it, held
// against what the same run prints when it does not. The acceptable shape:
//
//  - it ends by exit, not by a signal, with the normal run's status, or 1
//    when standard error tells of a loss (and the normal status was 0);
//  - standard error is the banner and then lines; without the lines that
//    tell of a loss ("quivern: X: " and "Cannot allocate memory", or the
//    reason a temporary file failed: "No space left on device",
//    "Input/output error", "Too many open files") they are some of the
//    normal run's lines, in the same order;
//  - standard output is the normal header, if the normal run has one, and
//    then some of the normal run's files, in the same order, each whole
//    (its listing line, every annotation line, its drum report) or cut
//    after one of its lines (the rest of its lines lost), under the
//    directory headings that the heading rule gives for the files listed;
//    for JSON records, some of the normal run's lines, each whole; for
//    the duplicates report, sets of the normal run's, each with some of
//    its files in their order and a heading that counts them, an empty
//    line between two sets;
//  - nothing is lost silently: when a file, a part of one or a line of
//    standard error is missing, standard error tells of a loss.
#ifndef QUIVERN_TESTS_OUTPUT_SHAPE_H
#define QUIVERN_TESTS_OUTPUT_SHAPE_H

#include "support/run_quivern.h"

#include <string>

enum class output_form {
    listing,            // the listing, no headings
    headed_listing,     // the listing under directory headings
    records,            // JSON records
    duplicates,         // the sets of --duplicates
};

// "" when failed has the acceptable shape against normal, else what is
// wrong with it.
std::string shape_fault(const run_result &normal, const run_result &failed, output_form form);

// How many lines "quivern: X: Cannot allocate memory" standard error holds.
int out_of_memory_lines(const std::string &err);

// How many lines that tell of a loss (of any of the reasons above) it holds.
int loss_lines(const std::string &err);

#endif
