// One cell of the CSV table (RFC 4180): text as it is, or quoted.
#ifndef QUIVERN_CSV_CSV_CELL_H
#define QUIVERN_CSV_CSV_CELL_H

#include <cstddef>

// The most bytes put_csv_cell makes of len bytes of text: each control
// byte becomes three, each '"' two, and the quotes come around them.
inline size_t csv_cell_room(size_t len) { return 3 * len + 2; }

// Writes len bytes of UTF-8 text at `text` as a cell; returns the end of
// what it wrote. Every byte below 0x20 other than tab, line feed and
// carriage return becomes U+FFFD, so that no control character reaches a
// terminal or a reader that stops at a zero byte. The cell is quoted, with
// each '"' in it doubled, when it holds a ',', a '"', a line feed or a
// carriage return; otherwise it is the text itself.
char *put_csv_cell(char *out, const char *text, size_t len);

#endif
