// The drum report: the percussion notes a file struck, kit by kit.
#ifndef QUIVERN_ANNOTATE_DRUM_REPORT_H
#define QUIVERN_ANNOTATE_DRUM_REPORT_H

#include "gm/drum_kits.h"

// Prints the drum report of a file on standard output.
void print_drum_report(const drum_usage_record &usage);

#endif
