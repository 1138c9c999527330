// The text of a record's strings: the file's bytes as UTF-8.
#ifndef QUIVERN_RECORD_TEXT_ENCODING_H
#define QUIVERN_RECORD_TEXT_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <string>

// Writes a code point below U+10000 (every one that Windows-1252 and CP932
// decode to) as UTF-8, one to three bytes; returns the end of what it
// wrote.
char *put_code_point(char *out, uint32_t code);

// Appends len bytes of data to out as UTF-8. A valid UTF-8 sequence (no
// overlong form, no surrogate, nothing above U+10FFFF) stands for itself;
// every other byte is read as Windows-1252, whose five unassigned bytes
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D stand for the C1 controls of the same
// number. Zero bytes are kept. out grows at most once per call; it may
// throw std::bad_alloc.
void append_utf8_text(std::string &out, const unsigned char *data, size_t len);

// The same into room for at most 3 x len bytes; returns the end of what it
// wrote.
char *put_utf8_text(char *out, const unsigned char *data, size_t len);

#endif
