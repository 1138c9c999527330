#include "annotate/text_events.h"

#include "annotate/annotation_list.h"
#include "catalogue/file_summary.h"
#include "catalogue/options.h"
#include "smf/midi_scanner.h"

#include <cstring>

const char text_labels[16][5] = {
    "",     "Text", "Copy", "Name", "Inst", "Lyri", "Mark", "Cue ",
    "????", "????", "????", "????", "????", "????", "????", "????",
};

namespace {

const uint8_t sequence_name_type = 3;

// Continuation lines start four columns left of the first line's data: the
// track number and the label are not repeated, the time stamp's width is.
const int continuation_indent = 5;
const int continuation_indent_timed = 11;

char line_buffer[annotation_line_max + 1];

// A zero byte would end the stored line early; it shows as '_' instead.
void replace_zero_bytes(unsigned char *data, uint32_t len)
{
    for (uint32_t i = 0; i < len; ++i)
        if (data[i] == 0) data[i] = '_';
}

// The name column comes from the first track, or from any track of a
// format 0 file; the last such event wins, over an earlier message too.
void capture_name(const unsigned char *data, uint32_t len)
{
    uint32_t n = len < uint32_t(midi_name_max) ? len : uint32_t(midi_name_max);
    std::memcpy(file_summary.midi_name, data, n);
    file_summary.midi_name[n] = 0;
}

// Head, blank, label, ':' and blank; returns the length so far.
int begin_first_line(uint8_t meta_type)
{
    int n = format_line_head(line_buffer);
    line_buffer[n++] = ' ';
    std::memcpy(line_buffer + n, text_labels[meta_type], 4);
    n += 4;
    line_buffer[n++] = ':';
    line_buffer[n++] = ' ';
    return n;
}

int begin_continuation_line()
{
    int n = options.opt_time ? continuation_indent_timed : continuation_indent;
    std::memset(line_buffer, ' ', n);
    return n;
}

// Bytes go out unchanged, control bytes included; a line breaks at the
// character count alone, always right after a data byte.
void write_text_lines(uint8_t meta_type, const unsigned char *data, uint32_t len)
{
    int n = begin_first_line(meta_type);
    for (uint32_t i = 0; i < len; ++i) {
        line_buffer[n++] = static_cast<char>(data[i]);
        bool last = i + 1 == len;
        if (n == annotation_line_max || last) {
            line_buffer[n] = 0;
            append_annotation(line_buffer, n);
            if (!last) n = begin_continuation_line();
        }
    }
}

} // namespace

void note_text_event(uint8_t meta_type, unsigned char *data, uint32_t len)
{
    bool names_file = meta_type == sequence_name_type &&
                      (file_summary.format_char == '0' || track_index == 0);
    bool selected = options.opt_text[meta_type] && len != 0;
    // The text is only seen in the name column and in its lines: when it
    // goes to neither, its zero bytes need not be replaced.
    if (!names_file && !selected) return;
    replace_zero_bytes(data, len);
    if (names_file) capture_name(data, len);
    if (selected) write_text_lines(meta_type, data, len);
}
