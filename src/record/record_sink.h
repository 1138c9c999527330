// The JSON record's sink: what the scan of one file reports, kept until the
// file ends, when the times of its events are known.
#ifndef QUIVERN_RECORD_RECORD_SINK_H
#define QUIVERN_RECORD_RECORD_SINK_H

#include "fingerprint/fingerprint.h"
#include "gm/drum_kits.h"
#include "output/file_output.h"
#include "output/found_file.h"
#include "record/json_byte.h"
#include "record/file_encoding.h"
#include "record/signatures.h"
#include "record/tempo_map.h"
#include "record/tempo_stream.h"
#include "smf/events.h"
#include "smf/scan_state.h"

#include <cstddef>
#include <cstdint>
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

// An entry of a store is a head of pending_head_size bytes, its tick (8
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
    file_output texts;
    uint64_t text_count = 0;
    uint64_t lyric_count = 0;                 // texts of type 5
    file_output programs;
    uint64_t program_count = 0;
    // The Set Tempo events, in a store like the others: a file may hold
    // millions. Whether they came in the map's order (by track in a format
    // 2 file, then by tick; by tick alone otherwise), in which a map too
    // large to hold is read from the store as it is used.
    file_output tempos;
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
    // that failed, ENOMEM for storage.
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

// Sizes the stores for a file whose output may keep output_share bytes.
inline void set_pending_budget(record_sink &sink, size_t output_share)
{
    sink.texts.body.budget = sink.programs.body.budget = sink.tempos.body.budget =
        pending_budget(output_share);
}

// Reads a store back, entry by entry, in the order of the file.
struct pending_reader {
    body_reader body;
    const unsigned char *next = nullptr;     // the rest of the current chunk
    size_t left = 0;
    // An entry split between two chunks is put together here.
    unsigned char joined[pending_head_size + smf::meta_data_max];
};

void start_pending(pending_reader &r, const file_output &store);

// n contiguous bytes of the store, joined when they span two chunks;
// nullptr when it ends first. n is at most sizeof r.joined. Most are read
// in place, in the chunk.
const unsigned char *take_joined(pending_reader &r, size_t n);

inline const unsigned char *take_pending(pending_reader &r, size_t n)
{
    if (r.left < n) return take_joined(r, n);
    const unsigned char *p = r.next;
    r.next += n;
    r.left -= n;
    return p;
}

inline bool take_head(pending_reader &r, uint64_t &tick, int32_t &track, uint8_t &first,
                      uint8_t &second)
{
    const unsigned char *head = take_pending(r, pending_head_size);
    if (!head) return false;
    std::memcpy(&tick, head, 8);
    std::memcpy(&track, head + 8, 4);
    first = head[12];
    second = head[13];
    return true;
}

// The next entry; false when the store ends before it (a part of its
// temporary file could not be read back).
inline bool next_text(pending_reader &r, pending_text &text)
{
    if (!take_head(r, text.tick, text.track, text.type, text.len)) return false;
    text.data = text.len > 0 ? take_pending(r, text.len) : r.joined;
    return text.data != nullptr;
}

inline bool next_program(pending_reader &r, pending_program &program)
{
    return take_head(r, program.tick, program.track, program.channel, program.program);
}

#endif
