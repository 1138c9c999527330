#include "annotate/program_change.h"

#include "annotate/annotation_list.h"
#include "annotate/drum_usage.h"
#include "gm/drum_kits.h"
#include "gm/gm_names.h"

#include <cstring>

namespace {

const uint8_t drum_channel = 10;

// The channel goes into positions 17 and 18.
const char channel_label[] = " Midi    Channel    set ";
const int channel_label_length = 24;

// Head, label and the longest name always fit a single line.
char line_buffer[annotation_line_max + 1];

} // namespace

void note_program_change(uint8_t status, uint8_t program)
{
    int channel = (status & 0x0F) + 1;
    int len = format_line_head(line_buffer);
    char *label = line_buffer + len;
    std::memcpy(label, channel_label, channel_label_length);
    label[17] = channel < 10 ? ' ' : static_cast<char>('0' + channel / 10);
    label[18] = static_cast<char>('0' + channel % 10);
    len += channel_label_length;
    const char *name;
    if (channel == drum_channel) {
        int kit = drum_kit_for_program(program);
        name = drum_kit_names[kit];
        // Kit 6 is a name only: its notes count under the standard kit. The
        // kit is chosen before the line is stored, so it holds even when
        // the line is lost for want of memory.
        drum_kit = static_cast<int16_t>(kit == unknown_drum_kit ? 0 : kit);
    } else {
        name = instrument_names[program & 0x7F];
    }
    size_t name_length = std::strlen(name);
    std::memcpy(line_buffer + len, name, name_length + 1);
    append_annotation(line_buffer, static_cast<size_t>(len) + name_length);
}
