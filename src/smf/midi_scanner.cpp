// One forward pass over a Standard MIDI File. The scanner never skips by a
// chunk length: a track ends at its End of Track event (or the end of the
// file), and the next chunk id is read from the byte after it.
#include "smf/midi_scanner.h"

#include "annotate/drum_usage.h"
#include "annotate/program_change.h"
#include "annotate/text_events.h"
#include "catalogue/file_summary.h"
#include "catalogue/options.h"
#include "platform/dir_search.h"
#include "smf/chunk_reader.h"

#include <cstdio>
#include <cstring>

track_clock_record track_clock;
int32_t track_index;

namespace {

const uint32_t default_tempo_usec = 500000;   // 120 quarter notes a minute

const char msg_cant_open[] = "** can't open file";
const char msg_unknown_type[] = "** unknown type";
const char msg_unknown_format[] = "** unknown MIDI format";
const char msg_no_mtrk[] = "** MTrk not found.  Bad file?";
const char msg_unexpected_eof[] = "** unexpected end of file";

std::string midi_path;
uint8_t running_status;
bool end_of_track;
uint8_t meta_type;
uint32_t meta_len;
unsigned char meta_data[meta_data_max + 1];

void set_midi_name(const char *text)
{
    std::snprintf(file_summary.midi_name, sizeof file_summary.midi_name, "%s", text);
}

// Reads four bytes and compares them with a chunk id. Bytes read past the
// end are 0, so a file that ends early never passes.
bool read_chunk_id(const char *id)
{
    bool same = true;
    for (int i = 0; i < 4; ++i)
        if (read_byte() != static_cast<uint8_t>(id[i])) same = false;
    return same;
}

void next_event()
{
    track_clock.pending_ticks += read_varlen();
    running_status = read_byte();
}

// The end of a channel event: its remaining data bytes (0 or 1) are passed
// over, the next delta time is added, and the byte after it is returned.
// The usual case, all of it in the window with a short delta time, is
// taken in one step.
uint8_t finish_channel_event(uint32_t data_left)
{
    if (window_left() >= data_left + 3) {
        const unsigned char *p = window_next() + data_left;
        uint32_t delta;
        uint32_t n = short_varlen(p, delta);
        if (n) {
            track_clock.pending_ticks += delta;
            window_take(data_left + n + 1);
            return p[n];
        }
    }
    if (data_left) read_byte();
    track_clock.pending_ticks += read_varlen();
    return read_byte();
}

// The repeats of a channel event under running status: as many of them as
// lie whole in the window with short delta times are walked from a local
// pointer, and the reader's position is set once at the end. With drums,
// each note number goes to the drum usage as it is read (the handler does
// not look at the reader). Returns the byte after the last repeat: a status
// byte, or whatever finish_channel_event gives once the run leaves the
// window.
uint8_t finish_repeats(uint32_t data_left, bool drums, uint8_t data)
{
    const unsigned char *start = window_next();
    const unsigned char *p = start;
    const unsigned char *end = start + window_left();
    uint32_t ticks = 0;
    uint8_t next = 0;
    for (;;) {
        if (drums) note_drum_hit(data);
        if (static_cast<uint32_t>(end - p) < data_left + 3) break;
        uint32_t delta;
        uint32_t n = short_varlen(p + data_left, delta);
        if (n == 0) break;
        ticks += delta;
        next = p[data_left + n];
        p += data_left + n + 1;
        if (next & 0x80) break;
        data = next;
    }
    track_clock.pending_ticks += ticks;
    window_take(static_cast<uint32_t>(p - start));
    return (next & 0x80) ? next : finish_channel_event(data_left);
}

// Note off, note on, key pressure, controllers, pitch bend, and their
// running-status repeats. Only note-ons on channel 10 are looked at.
void channel_event_two_bytes()
{
    uint8_t data = read_byte();
    const bool drums = running_status == 0x99;
    for (;;) {
        uint8_t next = finish_repeats(1, drums, data);
        if ((next & 0x80) || eof_flag) {
            running_status = next;
            return;
        }
        data = next;
    }
}

// Program changes and channel pressure, and their running-status repeats.
void channel_event_one_byte()
{
    uint8_t data = read_byte();
    const bool handled = options.opt_instruments && (running_status & 0xF0) == 0xC0;
    for (;;) {
        uint8_t next;
        if (handled) {
            // A byte read past the end is no program number.
            if (data <= 0x7F && !eof_flag) note_program_change(running_status, data);
            next = finish_channel_event(0);
        } else {
            next = finish_repeats(0, false, data);
        }
        if ((next & 0x80) || eof_flag) {
            running_status = next;
            return;
        }
        data = next;
    }
}

void set_tempo(uint32_t held)
{
    flush_ticks();
    // Bytes the event does not hold count as 0; bytes beyond three are ignored.
    uint32_t tempo = 0;
    for (uint32_t i = 0; i < 3; ++i)
        tempo = tempo << 8 | (i < held ? meta_data[i] : 0u);
    track_clock.tempo_usec = tempo;
}

void meta_event()
{
    meta_type = read_byte();
    meta_len = read_varlen();
    uint32_t held = read_bytes(meta_len, meta_data, meta_data_max);
    if (held > meta_data_max) held = meta_data_max;
    meta_data[held] = 0;
    if (meta_type >= 0x01 && meta_type <= 0x0F) {
        note_text_event(meta_type, meta_data, held);
    } else if (meta_type == 0x2F) {
        end_of_track = true;
        return;
    } else if (meta_type == 0x51) {
        set_tempo(held);
    }
    next_event();
}

// The bytes that are no status: data bytes where a status belongs, and the
// system bytes that have no meaning in a file. A table, so that a run of
// them is passed over without a branch per byte.
struct status_table {
    bool unknown[256];
};

constexpr status_table make_status_table()
{
    status_table t{};
    for (int b = 0; b < 256; ++b)
        t.unknown[b] = b < 0x80 || b == 0xF1 || b == 0xF4 || b == 0xF5 ||
                       (b >= 0xF8 && b <= 0xFE);
    return t;
}

constexpr status_table status_kinds = make_status_table();

// Only the first unknown status is reported: after it the name column
// begins with '*', and the bytes that follow it add no ticks. So a run of
// unknown bytes in the window is passed over at once.
void skip_unknown_run()
{
    const unsigned char *p = window_next();
    uint32_t left = window_left();
    uint32_t n = 0;
    while (n < left && status_kinds.unknown[p[n]]) ++n;
    window_take(n);
}

void unknown_status()
{
    if (file_summary.midi_name[0] != '*')
        std::snprintf(file_summary.midi_name, sizeof file_summary.midi_name,
                      "** unknown MIDI status %06lx:%02x",
                      static_cast<unsigned long>(last_byte_offset()),
                      static_cast<unsigned>(running_status));
    skip_unknown_run();
    running_status = read_byte();
}

void system_event()
{
    switch (running_status) {
    case 0xF0:
    case 0xF7: skip_bytes(read_varlen()); next_event(); break;
    case 0xF2: read_byte(); read_byte(); next_event(); break;
    case 0xF3: read_byte(); next_event(); break;
    case 0xF6: next_event(); break;
    case 0xFF: meta_event(); break;
    default: unknown_status(); break;
    }
}

// A chain of tests rather than a switch: the processor predicts them
// better than the jump table a switch becomes, which missed at nearly every
// change of status.
void decode_event()
{
    uint8_t status = running_status;
    if (status < 0x80)
        unknown_status();
    else if (status >= 0xF0)
        system_event();
    else if ((status & 0xE0) == 0xC0)   // program change, channel pressure
        channel_event_one_byte();
    else
        channel_event_two_bytes();
}

void run_event_loop()
{
    for (;;) {
        if (end_of_track) return;
        if (eof_flag) {
            set_midi_name(msg_unexpected_eof);
            track_index = file_summary.track_count;   // no further track
            return;
        }
        decode_event();
    }
}

void end_track()
{
    flush_ticks();
    if (file_summary.format_char == '2')
        file_summary.file_time_usec += track_clock.track_time_usec;
    else if (track_clock.track_time_usec > file_summary.file_time_usec)
        file_summary.file_time_usec = track_clock.track_time_usec;
}

void set_time_base(int16_t division)
{
    if (division >= 0) {
        track_clock.ticks_per_quarter = static_cast<uint32_t>(division);
        track_clock.smpte_ticks_per_sec = 0;
        return;
    }
    // The high byte is minus the frames per second, the low byte the ticks
    // per frame; 29 stands for 29.97 frames and is taken as 29.
    uint16_t bits = static_cast<uint16_t>(division);
    int frames = -static_cast<int>(static_cast<int8_t>(bits >> 8));
    uint32_t ticks_per_frame = bits & 0xFFu;
    track_clock.ticks_per_quarter = 0;
    track_clock.smpte_ticks_per_sec = static_cast<uint32_t>(frames) * ticks_per_frame;
}

// The 14 bytes of the header chunk; false when the file is refused.
bool read_header()
{
    bool is_mthd = read_chunk_id("MThd");
    uint32_t length = read_be32();
    uint16_t format = read_be16();
    int16_t tracks = static_cast<int16_t>(read_be16());
    int16_t division = static_cast<int16_t>(read_be16());
    if (!is_mthd) {
        set_midi_name(msg_unknown_type);
        return false;
    }
    if (eof_flag) {   // cut short inside the header
        set_midi_name(msg_unexpected_eof);
        return false;
    }
    if (format > 2 || length != 6) {
        set_midi_name(msg_unknown_format);
        return false;
    }
    file_summary.format_char = static_cast<char>('0' + format);
    file_summary.track_count = tracks;
    set_time_base(division);
    return true;
}

bool scan_track()
{
    if (!read_chunk_id("MTrk")) {
        set_midi_name(msg_no_mtrk);
        return false;
    }
    read_be32();   // the chunk length is read and not used
    track_clock.track_time_usec = 0;
    track_clock.pending_ticks = read_varlen();
    running_status = read_byte();
    end_of_track = false;
    run_event_loop();
    end_track();
    ++track_index;
    return true;
}

void reset_file_values()
{
    file_summary.midi_name[0] = 0;
    file_summary.format_char = '-';
    file_summary.track_count = 0;
    file_summary.file_time_usec = 0;
    track_clock.tempo_usec = default_tempo_usec;
    clear_drum_usage();
}

// Reads the header and the tracks of the open file.
int scan_open_file()
{
    if (!read_header()) return 1;
    file_summary.file_time_usec = 0;
    for (track_index = 0; track_index < file_summary.track_count;)
        if (!scan_track()) return 1;
    return 0;
}

} // namespace

void flush_ticks()
{
    track_clock_record &c = track_clock;
    uint32_t rate = 0;   // a time base of zero keeps every time at 0
    if (c.smpte_ticks_per_sec != 0)
        rate = 1000000 / c.smpte_ticks_per_sec;
    else if (c.ticks_per_quarter != 0)
        rate = c.tempo_usec / c.ticks_per_quarter;
    c.track_time_usec += rate * c.pending_ticks;
    c.pending_ticks = 0;
}

int scan_midi_file()
{
    reset_file_values();
    join_path(arg_drive, arg_dir, file_summary.file_name, midi_path);
    input_handle file = open_input(midi_path.c_str());
    reset_reader(file, file_summary.file_size);
    if (file < 0) {
        set_midi_name(msg_cant_open);
        return 1;
    }
    int result = scan_open_file();
    close_input(file);
    return result;
}
