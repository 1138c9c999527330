// The drum report: the percussion notes a file struck, kit by kit.
#ifndef QUIVERN_ANNOTATE_DRUM_REPORT_H
#define QUIVERN_ANNOTATE_DRUM_REPORT_H

#include "gm/drum_kits.h"
#include "output/file_output.h"

// Appends the drum report of a file to the body of its output.
void append_drum_report(const drum_usage_record &usage, file_output &out);

#endif
