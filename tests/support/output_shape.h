// What a run may print when storage runs out part way through it, held
// against what the same run prints when it does not. The acceptable shape:
//
//  - it ends by exit, not by a signal, with the normal run's status, or 1
//    when standard error says "Cannot allocate memory" (and the normal
//    status was 0);
//  - standard error is the banner and then lines; without the lines
//    "quivern: X: Cannot allocate memory" they are some of the normal
//    run's lines, in the same order;
//  - standard output is the normal header, if the normal run has one, and
//    then some of the normal run's files, in the same order, each whole
//    (its listing line, every annotation line, its drum report), under the
//    directory headings that the heading rule gives for the files listed;
//    for JSON records, some of the normal run's lines, each whole;
//  - nothing is lost silently: when a file or a line of standard error is
//    missing, standard error says "Cannot allocate memory".
//
// Annotation lines are lost only when neither memory nor a temporary file
// can be had; where these runs are made, temporary files always can, so a
// file is listed whole or not at all.
#ifndef QUIVERN_TESTS_OUTPUT_SHAPE_H
#define QUIVERN_TESTS_OUTPUT_SHAPE_H

#include "support/run_quivern.h"

#include <string>

enum class output_form {
    listing,            // the listing, no headings
    headed_listing,     // the listing under directory headings
    records,            // JSON records
};

// "" when failed has the acceptable shape against normal, else what is
// wrong with it.
std::string shape_fault(const run_result &normal, const run_result &failed, output_form form);

// How many lines "quivern: X: Cannot allocate memory" standard error holds.
int out_of_memory_lines(const std::string &err);

#endif
