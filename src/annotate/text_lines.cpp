#include "annotate/text_lines.h"

#include "annotate/line_head.h"

#include <cstring>

namespace {

// Continuation lines start four columns left of the first line's data: the
// track number and the label are not repeated, the time stamp's width is.
const int continuation_indent = 5;
const int continuation_indent_timed = 11;

// What follows the head of a first line, for each text type: a blank, the
// four-character label, ':' and a blank, in eight bytes so that one store
// writes it (the eighth is written over by the text). Types 8 to 15 have
// no name of their own; element 0 is unused.
const int label_length = 7;
const char label_texts[16][8] = {
    "       ", " Text: ", " Copy: ", " Name: ", " Inst: ", " Lyri: ", " Mark: ", " Cue : ",
    " ????: ", " ????: ", " ????: ", " ????: ", " ????: ", " ????: ", " ????: ", " ????: ",
};

// Head, blank, label, ':' and blank; returns the length so far.
int begin_first_line(char *line, annotation_output &out, const smf::text_event &e)
{
    int n = cached_line_head(out.head, line, out.timed, e.time_usec, e.track);
    std::memcpy(line + n, label_texts[e.type & 15], sizeof label_texts[0]);
    return n + label_length;
}

int begin_continuation_line(char *line, bool timed)
{
    int n = timed ? continuation_indent_timed : continuation_indent;
    std::memset(line, ' ', static_cast<size_t>(n));
    return n;
}

// True when one of the eight bytes of v is zero.
inline bool has_zero_byte(uint64_t v)
{
    return ((v - 0x0101010101010101u) & ~v & 0x8080808080808080u) != 0;
}

// Copies len bytes (1 to annotation_line_max) and tells whether one of
// them is zero: a word at a time, the last word ending with the last byte
// (it may overlap the one before), and texts of under eight bytes, most
// of them, in two words of four or byte by byte. No byte past len is read.
inline bool copy_words(char *to, const uint8_t *data, uint32_t len)
{
    if (len < 4) {
        bool zero = false;
        for (uint32_t i = 0; i < len; ++i) {
            to[i] = static_cast<char>(data[i]);
            zero |= data[i] == 0;
        }
        return zero;
    }
    if (len < 8) {
        uint32_t first, last;
        std::memcpy(&first, data, 4);
        std::memcpy(&last, data + len - 4, 4);
        std::memcpy(to, &first, 4);
        std::memcpy(to + len - 4, &last, 4);
        return has_zero_byte((static_cast<uint64_t>(first) << 32) | last);
    }
    bool zero = false;
    uint64_t word;
    for (uint32_t i = 0; i + 8 < len; i += 8) {
        std::memcpy(&word, data + i, 8);
        std::memcpy(to + i, &word, 8);
        zero |= has_zero_byte(word);
    }
    std::memcpy(&word, data + len - 8, 8);
    std::memcpy(to + len - 8, &word, 8);
    return zero || has_zero_byte(word);
}

// The data bytes as they are shown: a zero byte would end the stored line
// early.
inline void copy_text(char *to, const uint8_t *data, uint32_t len)
{
    if (!copy_words(to, data, len)) return;
    for (uint32_t i = 0; i < len; ++i)
        if (to[i] == 0) to[i] = '_';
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

// The longest text that always fits on a first line: after the longest
// head and the label.
const uint32_t short_text_max = annotation_line_max - line_head_max - label_length;

// A text of at most short_text_max bytes, its line made in place at `at`,
// where the body has room for the longest line: nearly every text.
inline void append_short_line(file_output &to, annotation_output &out, const smf::text_event &e,
                              char *at)
{
    at[0] = ' ';
    at[1] = ' ';
    const int n = begin_first_line(at + 2, out, e);
    copy_text(at + 2 + n, e.data, e.len);
    // No spare buffer: the line is in the body already.
    end_line(to, out.terminal, at, nullptr, static_cast<size_t>(n) + e.len);
}

// Any other text: made in a spare buffer when the body has no room, and
// wrapped over as many lines as it takes.
void append_long_lines(annotation_output &out, const smf::text_event &e)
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

} // namespace

// Bytes go out unchanged, control bytes included, but for zero bytes; a
// line breaks at the character count alone, always right after a data
// byte. The head of a first line is shorter than a line, so each line
// takes at least one byte.
void append_text_lines(annotation_output &out, const smf::text_event &e)
{
    if (e.len == 0) return;
    file_output &to = *out.to;
    char *at = body_room(to, printed_line_max);
    if (at && e.len <= short_text_max) return append_short_line(to, out, e, at);
    append_long_lines(out, e);
}
