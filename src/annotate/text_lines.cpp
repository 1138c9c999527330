#include "annotate/text_lines.h"

#include <cstring>

using namespace text_lines_detail;

namespace {

// Continuation lines start four columns left of the first line's data: the
// track number and the label are not repeated, the time stamp's width is.
const int continuation_indent = 5;
const int continuation_indent_timed = 11;

int begin_continuation_line(char *line, bool timed)
{
    int n = timed ? continuation_indent_timed : continuation_indent;
    std::memset(line, ' ', static_cast<size_t>(n));
    return n;
}

// Fills a line with up to the rest of its room of data, stores it, and
// returns the bytes it took.
uint32_t end_text_line(file_output &to, bool terminal, char *at, char *spare, int n,
                       const uint8_t *data, uint32_t left)
{
    const uint32_t room = static_cast<uint32_t>(annotation_line_max - n);
    const uint32_t take = left < room ? left : room;
    copy_text(at + 2 + n, data, take);
    end_line(to, terminal, at, spare, static_cast<size_t>(n) + take);
    return take;
}

// The lines after the first of a text too long for it.
void append_continuation_lines(annotation_output &out, const uint8_t *data, uint32_t left)
{
    file_output &to = *out.to;
    const bool timed = out.timed;
    const bool terminal = out.terminal;
    char spare[printed_line_max];
    while (left > 0) {
        char *at = start_line(to, spare);
        int n = begin_continuation_line(at + 2, timed);
        uint32_t take = end_text_line(to, terminal, at, spare, n, data, left);
        data += take;
        left -= take;
    }
}

} // namespace

void text_lines_detail::append_long_lines(annotation_output &out, const smf::text_event &e)
{
    // Kept apart from out: the bytes of a line may alias anything.
    file_output &to = *out.to;
    const bool terminal = out.terminal;
    char spare[printed_line_max];
    char *at = start_line(to, spare);
    int n = begin_first_line(at + 2, out, e);
    uint32_t take = end_text_line(to, terminal, at, spare, n, e.data, e.len);
    if (take < e.len) append_continuation_lines(out, e.data + take, e.len - take);
}
