// The JSON record's sink: what the scan of one file reports, kept until the
// file ends, when the times of its events are known.
#ifndef QUIVERN_RECORD_RECORD_SINK_H
#define QUIVERN_RECORD_RECORD_SINK_H

#include "fingerprint/fingerprint.h"
#include "gm/drum_kits.h"
#include "output/file_output.h"
#include "output/found_file.h"
#include "record/event_store.h"
#include "record/json_byte.h"
#include "record/file_encoding.h"
#include "record/signatures.h"
#include "record/tempo_map.h"
#include "record/tempo_stream.h"
#include "smf/events.h"
#include "smf/scan_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The text events and program changes wait in stores of their own until
// the file ends, when their times are known; past its budget a store goes
// to a temporary file, so what a record keeps in memory is bounded
// whatever the file holds (all but the tempo map, which the times need).
// Each store has a quarter of the budget its file's output has, unless
// its task gives it another (the text events' store of a record that is
// written through as it is made takes the whole).
inline size_t pending_budget(size_t output_share)
{
    return output_share / 4 > 0 ? output_share / 4 : 1;
}

// An entry of a store (event_store.h) is a head of pending_head_size bytes, its tick (8
// bytes) and track (4), then two bytes: of a text event its type and
// length, followed by its bytes; of a program change its channel and
// program. Numbers are stored as this machine holds them. The entries as
// they are read back:
struct pending_text {
    uint64_t tick;
    int32_t track;
    uint8_t type;
    uint8_t len;
    const unsigned char *data;   // len bytes, valid until the next entry is read
};

struct pending_program {
    uint64_t tick;
    int32_t track;
    uint8_t channel;             // 1 to 16
    uint8_t program;             // 0 to 127
};

const size_t pending_head_size = 14;
static_assert(pending_head_size + smf::meta_data_max <= most_entry_size,
              "a text event's entry fits a store's reader");

struct tempo_summary {
    uint64_t count;              // 0: no Set Tempo event, the rest unset
    uint32_t first;
    uint32_t min;
    uint32_t max;
};

// What the record writer reuses from record to record.
struct record_scratch {
    std::vector<json_byte> spare;   // a token the output's block cannot take
    std::string text;               // a string as UTF-8, before it is escaped
    tempo_map map;
    // A map too large to hold is read from the sink's store instead.
    bool streaming = false;
    tempo_stream stream;
};

struct record_sink;

// A new sink is ready for its first file. This makes it ready for the
// next. The lists are emptied and keep their storage, so a run does not
// allocate anew for every file.
void reset_record_sink(record_sink &sink);

struct record_sink {
    static constexpr unsigned events =
        smf::want_header | smf::want_text | smf::want_programs | smf::want_drum_notes |
        smf::want_tempo | smf::want_signatures | smf::want_channels | smf::want_notes |
        smf::want_track_ends | smf::want_md5;

    // false: the texts and program changes are counted, not kept (for an
    // output that shows their numbers alone).
    bool keep_events = true;

    bool header_accepted = false;
    smf::header_event header{};

    // Everything the record lists. The stores keep their blocks from file
    // to file; the lists grow with the file.
    event_store texts;
    uint64_t text_count = 0;
    uint64_t lyric_count = 0;                 // texts of type 5
    event_store programs;
    uint64_t program_count = 0;
    // The Set Tempo events, in a store like the others: a file may hold
    // millions. Whether they came in the map's order (by track in a format
    // 2 file, then by tick; by tick alone otherwise), in which a map too
    // large to hold is read from the store as it is used.
    event_store tempos;
    bool tempos_in_order = true;
    int32_t last_tempo_key = 0;
    uint64_t last_tempo_tick = 0;
    std::vector<track_length> tracks;         // at most one per track read

    // What every text of the file says of its encoding, weighed as it comes.
    encoding_evidence encoding{};
    // The sequence name: the last text event that names the file.
    bool has_name = false;
    uint32_t name_len = 0;
    unsigned char name[smf::meta_data_max] = {};

    tempo_summary tempo{};
    char time_signature[time_signature_text_size] = "";   // empty: none yet
    const char *key_signature = nullptr;                 // nullptr: none yet
    uint64_t notes = 0;
    note_fingerprint fingerprint{};
    uint16_t channels = 0;                   // bit c - 1 for channel c
    // In the record the program changes of channel 10 always choose the kit.
    drum_usage_record drums{};
    // Storage ran out during the scan: some texts, programs, tempo changes
    // or track ends are missing from what is kept.
    bool incomplete = false;
    // Why finish could not make the record whole: the errno of the store
    // that failed, ENOMEM for storage. 0 again when a file starts, so no
    // file is told another's reason.
    int lost = 0;
    record_scratch scratch;

    record_sink();

    // Nothing of the record goes to the output before the scan has ended.
    void start(file_output &) { reset_record_sink(*this); }

    void on_header(const smf::header_event &e);
    void on_text(const smf::text_event &e);
    void on_program(const smf::program_event &e);
    void on_drum_note(uint8_t note) { mark_drum_note(drums, note); }
    void on_tempo(const smf::tempo_event &e);
    void on_signature(const smf::signature_event &e);
    void on_channel(uint8_t channel)
    {
        if (channel >= 1 && channel <= 16) channels = uint16_t(channels | (1u << (channel - 1)));
    }
    void on_note(const smf::note_event &e)
    {
        if (e.velocity == 0) return;
        ++notes;
        add_note(fingerprint, e.track, e.tick, e.channel, e.key, e.velocity);
    }
    void on_track_end(const smf::track_end_event &e);
    // Appends the whole record and its line feed to the body of out (in
    // record_writer.cpp). False when it could not be made whole: a record
    // that left out what storage could not hold would say something false
    // about the file. A part of it may then be in out, which the caller
    // clears, or already written through.
    bool finish(const smf::scan_result &scan, const found_file &file, file_output &out);
};

// Gives each store the most bytes it keeps in memory.
inline void size_stores(record_sink &sink, size_t texts, size_t programs, size_t tempos)
{
    set_store_budget(sink.texts, texts);
    set_store_budget(sink.programs, programs);
    set_store_budget(sink.tempos, tempos);
}

// Sizes the stores for a file whose output may keep output_share bytes.
inline void set_pending_budget(record_sink &sink, size_t output_share)
{
    const size_t quarter = pending_budget(output_share);
    size_stores(sink, quarter, quarter, quarter);
}

// Makes the stores open their temporary files with `open` (see
// spool::open_spill).
inline void set_stores_opener(record_sink &sink, FILE *(*open)(void *context), void *context)
{
    set_store_opener(sink.texts, open, context);
    set_store_opener(sink.programs, open, context);
    set_store_opener(sink.tempos, open, context);
}

// Why the stores could not keep every event: the errno of the first that
// dropped one, else ENOMEM (a list of the sink ran out of memory).
int stores_lost(const record_sink &sink);

inline bool take_head(entry_reader &r, uint64_t &tick, int32_t &track, uint8_t &first,
                      uint8_t &second)
{
    const unsigned char *head = take_entry(r, pending_head_size);
    if (!head) return false;
    std::memcpy(&tick, head, 8);
    std::memcpy(&track, head + 8, 4);
    first = head[12];
    second = head[13];
    return true;
}

// The next entry of a store read from its start (start_entries); false
// when the store ends before it (a part of its temporary file could not
// be read back).
inline bool next_text(entry_reader &r, pending_text &text)
{
    if (!take_head(r, text.tick, text.track, text.type, text.len)) return false;
    text.data = text.len > 0 ? take_entry(r, text.len) : r.joined;
    return text.data != nullptr;
}

inline bool next_program(entry_reader &r, pending_program &program)
{
    return take_head(r, program.tick, program.track, program.channel, program.program);
}

#endif
