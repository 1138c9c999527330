// What the decoder reports to its sink, and how a sink says what it wants.
//
// A sink is a plain struct with a member `static constexpr unsigned
// events` (an OR of the want_ flags below) and one member function per
// kind of event it wants:
//
//   on_header(const header_event &)        want_header
//   on_text(const text_event &)            want_text
//   on_program(const program_event &)      want_programs
//   on_drum_note(uint8_t note)             want_drum_notes
//   on_tempo(const tempo_event &)          want_tempo
//   on_signature(const signature_event &)  want_signatures
//   on_channel(uint8_t channel)            want_channels
//   on_note_on()                           want_note_count
//   on_track_end(const track_end_event &)  want_track_ends
//   on_note(const note_event &)            want_notes
//
// The decoder tests the flags at compile time, so a function that the sink
// does not want is never called and need not exist, and an event nobody
// wants costs nothing in the decoder's loops. The pointers of an event are
// valid only during the call.
//
// The catalogue drives every sink the same way, one file at a time
// (show_file in catalogue/file_task.cpp), so a sink also has
//
//   void start(file_output &out)
//       before the scan: forget the last file; out is where this file's
//       output goes, for a sink that stores lines as events come;
//   bool finish(const scan_result &scan, const found_file &file,
//               file_output &out)
//       after the scan, unless -v leaves the file out: make everything
//       the file shows into out (head and body), from what the events
//       told and from scan and file (output/found_file.h). False when it
//       could not be kept whole; the catalogue then clears out and shows
//       the out-of-memory line in its place. A piece of output is stored
//       whole or dropped whole, so a finish that must not lose a piece
//       checks what appending it returns.
//
// A sink may have the events of its scan go to another sink that it holds
// (the table's sink has them go to the record's, whose values its row
// shows): events_sink(sink) names the sink the decoder reports to, the
// sink itself unless an overload for the sink's type says otherwise.
#ifndef QUIVERN_SMF_EVENTS_H
#define QUIVERN_SMF_EVENTS_H

#include <cstdint>

namespace smf {

template <class Sink> Sink &events_sink(Sink &sink) { return sink; }

enum : unsigned {
    want_header = 1u << 0,
    want_text = 1u << 1,
    want_programs = 1u << 2,
    want_drum_notes = 1u << 3,
    want_tempo = 1u << 4,
    want_signatures = 1u << 5,
    want_channels = 1u << 6,
    want_note_count = 1u << 7,
    want_track_ends = 1u << 8,
    // The time of each text and program event from the start of its track
    // by the listing's clock (text_event::time_usec, program_event::time_usec).
    want_track_time = 1u << 9,
    // Every note-on (status 0x90 to 0x9F, running status included), with
    // its velocity, 0 too.
    want_notes = 1u << 10,
    // Not an event: the MD5 of the file's bytes. The catalogue hands every
    // block the reader reads to a digest, reads what the scan left of the
    // file after it, and gives finish the digest in found_file::md5.
    want_md5 = 1u << 11,
};

// Status bytes (channel events with channel 1), and the channel the drum
// notes are struck on, counted from 1 as the listing counts.
enum : uint8_t {
    status_note_on = 0x90, status_program = 0xC0,
    status_sysex = 0xF0, status_song_position = 0xF2, status_song_select = 0xF3,
    status_tune_request = 0xF6, status_sysex_escape = 0xF7, status_meta = 0xFF,
    drum_channel = 10, drum_note_on = status_note_on | (drum_channel - 1),
};

// Meta event types.
enum : uint8_t {
    meta_sequence_name = 0x03, meta_lyric = 0x05, meta_end_of_track = 0x2F,
    meta_set_tempo = 0x51,
    meta_time_signature = 0x58, meta_key_signature = 0x59,
};

// At most this many data bytes of a meta event are kept and handed on.
constexpr uint32_t meta_data_max = 255;

// The header chunk, once accepted.
struct header_event {
    uint16_t format;      // 0, 1 or 2
    int16_t tracks;       // as the header holds it
    uint16_t division;    // the raw time base word
};

// A text meta event (types 1 to 15). data holds len bytes (at most
// meta_data_max) as the file has them, zero bytes included; they may lie
// in the reader's window, and last only until the call returns.
struct text_event {
    uint8_t type;
    const unsigned char *data;
    uint32_t len;
    int32_t track;        // 0-based
    uint64_t tick;        // from the start of the track
    uint64_t time_usec;   // with want_track_time; else 0
    bool names_file;      // a sequence name that the name column takes
};

// A program change (status 0xC0 to 0xCF) with a program number 0 to 127.
struct program_event {
    uint8_t channel;      // 1 to 16
    uint8_t program;
    int32_t track;
    uint64_t tick;
    uint64_t time_usec;   // with want_track_time; else 0
};

// Set Tempo; bytes the event does not hold count as 0.
struct tempo_event {
    uint32_t usec_per_quarter;
    int32_t track;
    uint64_t tick;
};

// Time Signature (0x58) or Key Signature (0x59), as the file holds it.
struct signature_event {
    uint8_t type;
    const unsigned char *data;
    uint32_t len;
    int32_t track;
    uint64_t tick;
};

// A note-on.
struct note_event {
    int32_t track;
    uint64_t tick;        // from the start of the track
    uint8_t channel;      // 1 to 16
    uint8_t key;          // the note number, 0 to 127
    uint8_t velocity;     // 0 to 127; 0 is a note-off by another name
};

// The end of a track chunk: at its End of Track event or where the file
// ended. ticks is the sum of the delta times read in the track.
struct track_end_event {
    int32_t track;
    uint64_t ticks;
};

} // namespace smf

#endif
