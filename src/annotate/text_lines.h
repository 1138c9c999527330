// The annotation lines of a text meta event. Nearly every text is short
// and its line made in place at the end of the body; that path is inline,
// so that the decoder's sink makes the line where it takes the event.
#ifndef QUIVERN_ANNOTATE_TEXT_LINES_H
#define QUIVERN_ANNOTATE_TEXT_LINES_H

#include "annotate/annotation.h"
#include "smf/events.h"

#include <cstdint>
#include <cstring>

namespace text_lines_detail {

// What follows the head of a first line, for each text type: a blank, the
// four-character label, ':' and a blank, in eight bytes so that one store
// writes it (the eighth is written over by the text). Types 8 to 15 have
// no name of their own; element 0 is unused.
inline constexpr int label_length = 7;
inline constexpr char label_texts[16][8] = {
    "       ", " Text: ", " Copy: ", " Name: ", " Inst: ", " Lyri: ", " Mark: ", " Cue : ",
    " ????: ", " ????: ", " ????: ", " ????: ", " ????: ", " ????: ", " ????: ", " ????: ",
};

// Head, blank, label, ':' and blank; returns the length so far.
inline int begin_first_line(char *line, annotation_output &out, const smf::text_event &e)
{
    int n = cached_line_head(out.head, line, out.timed, e.time_usec, e.track);
    std::memcpy(line + n, label_texts[e.type & 15], sizeof label_texts[0]);
    return n + label_length;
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

// The longest text that always fits on a first line: after the longest
// head and the label.
inline constexpr uint32_t short_text_max = annotation_line_max - line_head_max - label_length;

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
void append_long_lines(annotation_output &out, const smf::text_event &e);

} // namespace text_lines_detail

// Appends the lines of one text event of type 1 to 15 with at least one
// data byte: the line head, the label, and the text wrapped at 75
// characters. Bytes go out unchanged, control bytes included, but for
// zero bytes, shown as '_'; a line breaks at the character count alone,
// always right after a data byte. The head of a first line is shorter
// than a line, so each line takes at least one byte.
inline void append_text_lines(annotation_output &out, const smf::text_event &e)
{
    if (e.len == 0) return;
    file_output &to = *out.to;
    char *at = body_room(to, printed_line_max);
    if (at && e.len <= text_lines_detail::short_text_max)
        return text_lines_detail::append_short_line(to, out, e, at);
    text_lines_detail::append_long_lines(out, e);
}

#endif
