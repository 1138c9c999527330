// One file's JSON record: a compact object on one line. The record sink's
// finish is here too: it puts together what the catalogue and the scan
// know of the file and writes the record.
#ifndef QUIVERN_RECORD_RECORD_WRITER_H
#define QUIVERN_RECORD_RECORD_WRITER_H

#include "output/file_output.h"
#include "record/json_byte.h"
#include "record/record_sink.h"
#include "record/tempo_map.h"

#include <cstdint>
#include <string_view>

// What the catalogue knows of a file besides what its scan reported to the
// record's sink. The header's values come from the sink.
struct record_summary {
    std::string_view path;        // as opened: directory part and name
    uint64_t size;                // whole, in bytes
    const char *md5;              // 32 hex digits, or nullptr when the file was not read whole
    bool valid;                   // the scan's result was 0
    const char *message;          // nullptr, or the last "**" message
    std::string_view time;        // the listing's time column; blanks before it are left out
};

// Appends the record of a file and "\n" to the body of `to`. False when
// storage ran out, or the stores of events could not be read back, with
// *reason (when given) the errno that says which: a part of the record may
// then be in `to`, which the caller must clear, or already written through
// it. Everything the record needs is allocated, and the stores are read
// through once, before its first byte, so that neither storage running
// out nor a store that cannot be read back cuts short a record that has
// begun to go through. Never throws.
bool write_record(const record_summary &summary, const record_sink &sink, record_scratch &out,
                  file_output &to, int *reason = nullptr);

// The file's playing time by its tempo map, as the record's duration_us
// gives it: has is false for a file without times. False when the store of
// its Set Tempo events cannot be read back. May throw std::bad_alloc.
bool playing_time(const record_sink &sink, record_scratch &out, bool &has, uint64_t &duration);

#endif
