// A row of the CSV table: the values of a file's record, one cell each,
// with counts in place of the record's lists.
#ifndef QUIVERN_CSV_CSV_ROW_H
#define QUIVERN_CSV_CSV_ROW_H

#include "record/file_encoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The header row, its line feed included.
extern const char csv_header_row[];

// Writes the header row to standard output; returns the errno of a failed
// write, or 0.
int write_csv_header();

// What a row shows. A member that is "none" becomes an empty cell, as the
// record's null does.
struct csv_values {
    std::string_view path;          // as opened
    uint64_t size = 0;
    std::string_view md5;           // empty: none
    std::string_view fingerprint;   // empty: none
    bool valid = false;
    const char *message = nullptr;  // nullptr: none
    bool header_accepted = false;   // format, tracks and division are set
    uint16_t format = 0;
    int16_t tracks = 0;
    uint16_t division = 0;          // the raw time base word
    std::string_view time;          // the time column without its blanks
    bool has_duration = false;
    uint64_t duration_us = 0;
    file_encoding encoding = file_encoding::ascii;
    const unsigned char *name = nullptr;   // nullptr: none
    size_t name_len = 0;
    uint64_t tempo_count = 0;       // 0: no Set Tempo, the other three unset
    uint32_t tempo_first = 0, tempo_min = 0, tempo_max = 0;
    const char *time_signature = nullptr;   // nullptr: none
    const char *key_signature = nullptr;    // nullptr: none
    uint64_t notes = 0;
    uint16_t channels = 0;          // bit c - 1 for channel c
    uint64_t texts = 0, lyrics = 0, programs = 0, drum_notes = 0;
};

// Appends the row and its line feed to `row`, with `scratch` as room for
// a string on its way into its cell. Texts are read in the file's
// encoding; the path and the message by the rule for bytes that are not
// UTF-8 (put_utf8_text), whatever the encoding. May throw std::bad_alloc.
void append_csv_row(std::string &row, std::string &scratch, const csv_values &v);

#endif
