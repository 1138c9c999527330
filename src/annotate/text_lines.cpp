#include "annotate/text_lines.h"

#include "annotate/line_head.h"

#include <cstring>

const char text_labels[16][5] = {
    "",     "Text", "Copy", "Name", "Inst", "Lyri", "Mark", "Cue ",
    "????", "????", "????", "????", "????", "????", "????", "????",
};

namespace {

// Continuation lines start four columns left of the first line's data: the
// track number and the label are not repeated, the time stamp's width is.
const int continuation_indent = 5;
const int continuation_indent_timed = 11;

// Head, blank, label, ':' and blank; returns the length so far.
int begin_first_line(char *line, annotation_output &out, const smf::text_event &e)
{
    int n = cached_line_head(out.head, line, out.timed, e.time_usec, e.track);
    line[n++] = ' ';
    std::memcpy(line + n, text_labels[e.type], 4);
    n += 4;
    line[n++] = ':';
    line[n++] = ' ';
    return n;
}

int begin_continuation_line(char *line, const annotation_output &out)
{
    int n = out.timed ? continuation_indent_timed : continuation_indent;
    std::memset(line, ' ', static_cast<size_t>(n));
    return n;
}

// The data bytes as they are shown: a zero byte would end the stored line
// early.
void copy_text(char *to, const uint8_t *data, uint32_t len)
{
    for (uint32_t i = 0; i < len; ++i) to[i] = data[i] ? static_cast<char>(data[i]) : '_';
}

} // namespace

// Bytes go out unchanged, control bytes included, but for zero bytes; a
// line breaks at the character count alone, always right after a data
// byte. The head of a first line is shorter than a line, so each line
// takes at least one byte.
void append_text_lines(annotation_output &out, const smf::text_event &e)
{
    const uint8_t *data = e.data;
    uint32_t left = e.len;
    if (left == 0) return;
    printed_line printed;
    char *line = start_line(out, printed);
    int n = begin_first_line(line, out, e);
    for (;;) {
        const uint32_t room = static_cast<uint32_t>(annotation_line_max - n);
        const uint32_t take = left < room ? left : room;
        copy_text(line + n, data, take);
        data += take;
        left -= take;
        end_line(out, printed, static_cast<size_t>(n) + take);
        if (left == 0) return;
        line = start_line(out, printed);
        n = begin_continuation_line(line, out);
    }
}
