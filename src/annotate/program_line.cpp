/*
 * Builds a program change's line from the cached head, a label patched with the channel, and the
 * name, then passes its length to end_line.
 */
#include "annotate/program_line.h"

#include "annotate/line_head.h"
#include "gm/drum_kits.h"

#include <cstring>

namespace {

// The channel goes into positions 17 and 18.
const char channel_label[] = " Midi    Channel    set ";
// Leaves out the array's closing NUL.
const int channel_label_length = 24;

} // namespace

void append_program_line(annotation_output &out, const smf::program_event &e)
{
    // Head, label and the longest name always fit a single line.
    file_output &to = *out.to;
    char spare[printed_line_max];
    char *at = start_line(to, spare);
    // The length given to end_line counts from here, without the two bytes before it.
    char *line = at + 2;
    int len = cached_line_head(out.head, line, out.timed, e.time_usec, e.track);
    char *label = line + len;
    std::memcpy(label, channel_label, channel_label_length);
    // Channel 7 gives a blank and '7', channel 16 gives '1' and '6'.
    label[17] = e.channel < 10 ? ' ' : static_cast<char>('0' + e.channel / 10);
    label[18] = static_cast<char>('0' + e.channel % 10);
    len += channel_label_length;
    const char *name = program_name(e.channel == smf::drum_channel, e.program);
    size_t name_length = std::strlen(name);
    // No NUL is copied, as end_line gets the length.
    std::memcpy(line + len, name, name_length);
    end_line(to, out.terminal, at, spare, static_cast<size_t>(len) + name_length);
}
