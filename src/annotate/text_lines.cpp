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

int begin_continuation_line(char *line, bool timed)
{
    int n = timed ? continuation_indent_timed : continuation_indent;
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
    // Kept apart from out: the bytes of a line may alias anything.
    file_output &to = *out.to;
    const bool timed = out.timed;
    const bool terminal = out.terminal;
    char spare[printed_line_max];
    char *at = start_line(to, spare);
    int n = begin_first_line(at + 2, out, e);
    for (;;) {
        const uint32_t room = static_cast<uint32_t>(annotation_line_max - n);
        const uint32_t take = left < room ? left : room;
        copy_text(at + 2 + n, data, take);
        data += take;
        left -= take;
        end_line(to, terminal, at, spare, static_cast<size_t>(n) + take);
        if (left == 0) return;
        at = start_line(to, spare);
        n = begin_continuation_line(at + 2, timed);
    }
}
