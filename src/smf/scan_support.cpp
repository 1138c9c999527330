#include "smf/scan_support.h"

#include <cstdio>
#include <cstring>

namespace smf {

const char msg_cant_open[] = "** can't open file";
const char msg_unexpected_eof[] = "** unexpected end of file";

namespace {

const char msg_unknown_type[] = "** unknown type";
const char msg_unknown_format[] = "** unknown MIDI format";

void copy_text(char (&to)[message_max + 1], const char *text)
{
    std::snprintf(to, sizeof to, "%s", text);
}

void set_time_base(track_clock &c, uint16_t division)
{
    const bool smpte = is_smpte(division);
    c.ticks_per_quarter = smpte ? 0 : division;
    // The listing's clock takes 29 frames as 29, not as 29.97.
    c.smpte_ticks_per_sec = smpte ? smpte_frames(division) * smpte_ticks_per_frame(division) : 0;
    set_rate(c);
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
void skip_unknown_run(byte_reader &r)
{
    const unsigned char *p = window_next(r);
    uint32_t left = window_left(r);
    uint32_t n = 0;
    while (n < left && status_kinds.unknown[p[n]]) ++n;
    window_take(r, n);
}

} // namespace

void begin_scan(scan_state &s, input_handle file, uint64_t file_size)
{
    reset_reader(s.reader, file, file_size);
    s.clock.tempo_usec = default_tempo_usec;
    s.clock.ticks_per_quarter = 0;
    s.clock.smpte_ticks_per_sec = 0;
    set_rate(s.clock);
    start_track_clock(s.clock);
    s.read_ahead = 0;
    s.track_index = 0;
    scan_result &found = s.result;
    found.status = 0;
    found.header_accepted = false;
    found.format = 0;
    found.track_count = 0;
    found.division = 0;
    found.file_time_usec = 0;
    found.name_column[0] = 0;
    found.message[0] = 0;
}

void set_message(scan_state &s, const char *text)
{
    copy_text(s.result.name_column, text);
    copy_text(s.result.message, text);
}

void capture_name(scan_result &found, const unsigned char *data, uint32_t len)
{
    uint32_t n = len < name_column_max ? len : name_column_max;
    for (uint32_t i = 0; i < n; ++i)
        found.name_column[i] = data[i] ? static_cast<char>(data[i]) : '_';
    found.name_column[n] = 0;
}

bool read_chunk_id(byte_reader &r, const char *id)
{
    bool same = true;
    for (int i = 0; i < 4; ++i)
        if (read_byte(r) != static_cast<uint8_t>(id[i])) same = false;
    return same;
}

bool read_header(scan_state &s)
{
    byte_reader &r = s.reader;
    bool is_mthd = read_chunk_id(r, "MThd");
    uint32_t length = read_be32(r);
    uint16_t format = read_be16(r);
    int16_t tracks = static_cast<int16_t>(read_be16(r));
    uint16_t division = read_be16(r);
    if (!is_mthd) {
        set_message(s, msg_unknown_type);
        return false;
    }
    if (r.eof) {   // cut short inside the header
        set_message(s, msg_unexpected_eof);
        return false;
    }
    if (format > 2 || length != 6) {
        set_message(s, msg_unknown_format);
        return false;
    }
    s.result.format = format;
    s.result.track_count = tracks;
    s.result.header_accepted = true;
    s.result.division = division;
    set_time_base(s.clock, division);
    return true;
}

uint8_t finish_channel_event(scan_state &s, uint32_t data_left, uint8_t &last_data)
{
    byte_reader &r = s.reader;
    // The usual case, all of it in the window with a short delta time, is
    // taken in one step.
    if (window_left(r) >= data_left + 3) {
        const unsigned char *p = window_next(r) + data_left;
        uint32_t delta;
        uint32_t n = short_varlen(p, delta);
        if (n) {
            last_data = data_left ? p[-1] : 0;
            add_ticks(s.clock, delta);
            window_take(r, data_left + n + 1);
            return p[n];
        }
    }
    last_data = data_left ? read_byte(r) : 0;
    add_ticks(s.clock, read_varlen(r));
    return read_byte(r);
}

void unknown_status(scan_state &s)
{
    if (s.result.name_column[0] != '*') {
        char text[message_max + 1];
        std::snprintf(text, sizeof text, "** unknown MIDI status %06llx:%02x",
                      static_cast<unsigned long long>(last_byte_offset(s.reader)),
                      static_cast<unsigned>(s.read_ahead));
        set_message(s, text);
    }
    skip_unknown_run(s.reader);
    s.read_ahead = read_byte(s.reader);
}

void system_event(scan_state &s)
{
    byte_reader &r = s.reader;
    switch (s.read_ahead) {
    case status_sysex:
    case status_sysex_escape: skip_bytes(r, read_varlen(r)); next_event(s); break;
    case status_song_position: read_byte(r); read_byte(r); next_event(s); break;
    case status_song_select: read_byte(r); next_event(s); break;
    case status_tune_request: next_event(s); break;
    default: unknown_status(s); break;
    }
}

uint32_t set_tempo(scan_state &s, uint32_t held)
{
    flush_ticks(s.clock);
    uint32_t tempo = 0;
    for (uint32_t i = 0; i < 3; ++i)
        tempo = tempo << 8 | (i < held ? s.meta_data[i] : 0u);
    s.clock.tempo_usec = tempo;
    set_rate(s.clock);
    return tempo;
}

void end_track(scan_state &s)
{
    flush_ticks(s.clock);
    uint64_t t = s.clock.track_time_usec;
    if (s.result.format == 2)
        s.result.file_time_usec = add_saturated(s.result.file_time_usec, t);
    else if (t > s.result.file_time_usec)
        s.result.file_time_usec = t;
}

} // namespace smf
