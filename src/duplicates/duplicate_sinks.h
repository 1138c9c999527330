// The sinks of --duplicates: what a file's key is made of. By notes, the
// note fingerprint of the note-ons the decoder reports; by bytes, nothing
// from the decoder, as the key is the MD5 of the bytes the reader reads.
// A file shows nothing of its own: finish leaves its key in the sink, for
// the store of the run, which meets the files in their order.
#ifndef QUIVERN_DUPLICATES_DUPLICATE_SINKS_H
#define QUIVERN_DUPLICATES_DUPLICATE_SINKS_H

#include "duplicates/duplicate_report.h"
#include "fingerprint/fingerprint.h"
#include "output/file_output.h"
#include "output/found_file.h"
#include "smf/events.h"
#include "smf/scan_state.h"

// The key a file leaves, when it has one.
struct duplicate_outcome {
    bool keyed = false;
    duplicate_key key{};
};

struct duplicate_notes_sink {
    static constexpr unsigned events = smf::want_header | smf::want_notes;
    note_fingerprint fingerprint{};
    duplicate_outcome outcome;

    void start(file_output &)
    {
        clear_fingerprint(fingerprint);
        outcome.keyed = false;
    }
    void on_header(const smf::header_event &e)
    {
        start_fingerprint(fingerprint, e.format, e.division);
    }
    void on_note(const smf::note_event &e)
    {
        add_note(fingerprint, e.track, e.tick, e.channel, e.key, e.velocity);
    }
    bool finish(const smf::scan_result &, const found_file &, file_output &)
    {
        uint64_t value;
        outcome.keyed = fingerprint_of(fingerprint, value);
        outcome.key = fingerprint_key(value);
        return true;
    }
};

struct duplicate_bytes_sink {
    static constexpr unsigned events = smf::want_md5;
    duplicate_outcome outcome;

    void start(file_output &) { outcome.keyed = false; }
    bool finish(const smf::scan_result &, const found_file &file, file_output &)
    {
        outcome.keyed = file.md5 != nullptr;
        if (outcome.keyed) outcome.key = md5_key(file.md5);
        return true;
    }
};

#endif
