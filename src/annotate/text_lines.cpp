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
int begin_first_line(char *line, const annotation_output &out, const smf::text_event &e)
{
    int n = format_line_head(line, out.timed, e.time_usec, e.track);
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

} // namespace

// Bytes go out unchanged, control bytes included, but for zero bytes, which
// would end the stored line early; a line breaks at the character count
// alone, always right after a data byte.
void append_text_lines(annotation_output &out, const smf::text_event &e)
{
    char line[annotation_line_max + 1];
    int n = begin_first_line(line, out, e);
    for (uint32_t i = 0; i < e.len; ++i) {
        line[n++] = e.data[i] ? static_cast<char>(e.data[i]) : '_';
        bool last = i + 1 == e.len;
        if (n == annotation_line_max || last) {
            append_annotation(out, line, static_cast<size_t>(n));
            if (!last) n = begin_continuation_line(line, out);
        }
    }
}
