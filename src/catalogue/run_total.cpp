/*
 * Keeps running sums over the listed files and turns them into a dashed rule and one line of text.
 * The sums are built file by file, and the text is made from them without changing them.
 */
#include "catalogue/run_total.h"

#include "output/formatters.h"
#include "smf/saturating.h"

#include <cstdio>
#include <cstring>

void add_to_total(run_total &t, uint64_t size, const smf::scan_result &scan)
{
    ++t.files;
    t.bytes = smf::add_saturated(t.bytes, size);
    t.time_usec = smf::add_saturated(t.time_usec, scan.file_time_usec);
    // Such a file still counts in files, bytes and time above.
    if (scan.status == 1) ++t.not_midi;
}

size_t total_text(const run_total &t, char *out)
{
    char files[count_text_max + 1], bytes[count_text_max + 1], time[play_time_max + 1];
    format_count(t.files, files);
    format_count(t.bytes, bytes);
    format_play_time(t.time_usec, time);
    // The time as the listing's column has it, without its leading blank.
    const char *shown_time = time[0] == ' ' ? time + 1 : time;
    // The rule and its line feed take 77 of the 256 bytes, leaving 179 for the line.
    size_t len = 76;
    std::memset(out, '-', len);
    out[len++] = '\n';
    int n = std::snprintf(out + len, total_text_max - len, "Total: %s %s, %s bytes, %s", files,
                          t.files == 1 ? "file" : "files", bytes, shown_time);
    len += static_cast<size_t>(n);
    if (t.not_midi > 0) {
        char not_midi[count_text_max + 1];
        format_count(t.not_midi, not_midi);
        n = std::snprintf(out + len, total_text_max - len, ", %s not read as MIDI", not_midi);
        len += static_cast<size_t>(n);
    }
    // Overwrites the terminator snprintf left, so only the returned length marks the end.
    out[len++] = '\n';
    return len;
}
