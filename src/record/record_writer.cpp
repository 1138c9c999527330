#include "record/record_writer.h"

#include "gm/drum_kits.h"
#include "gm/gm_names.h"
#include "output/formatters.h"
#include "output/base64.h"
#include "platform/digest.h"
#include "record/decimal.h"
#include "record/file_encoding.h"
#include "record/json_stream.h"
#include "record/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace {

using rapidjson::SizeType;

// A member name, its length known at compile time.
template <size_t N> void key(json_writer &w, const char (&name)[N])
{
    w.Key(name, SizeType(N - 1));
}

// Text from outside the program: the file's bytes, a path, a message.
void write_text(json_writer &w, std::string &scratch, const void *data, size_t len)
{
    scratch.clear();
    append_utf8_text(scratch, static_cast<const unsigned char *>(data), len);
    w.String(scratch.data(), SizeType(scratch.size()));
}

// A text of the file, read in the file's encoding.
void write_file_text(json_writer &w, std::string &scratch, const unsigned char *data, size_t len,
                     file_encoding encoding)
{
    scratch.resize(file_text_growth * len);
    char *end = put_file_text(&scratch[0], data, len, encoding);
    w.String(scratch.data(), SizeType(end - scratch.data()));
}

// The program's own names, plain ASCII.
void write_name(json_writer &w, const char *name) { w.String(name, SizeType(std::strlen(name))); }

// The path's bytes in base64 where they are no valid UTF-8, for a program
// that must open the file: the path's text then is not its name.
void write_path_base64(json_writer &w, std::string &scratch, std::string_view path)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(path.data());
    if (is_utf8_text(bytes, path.size())) {
        w.Null();
        return;
    }
    scratch.resize(base64_size(path.size()));
    put_base64(&scratch[0], bytes, path.size());
    w.String(scratch.data(), SizeType(scratch.size()));
}

// The map of the file's Set Tempo events: held, or, when their store went
// past its budget in the map's order, read from it as times are asked.
// False when the store cannot be read back. May throw std::bad_alloc.
bool prepare_map(record_scratch &out, const record_sink &sink)
{
    out.streaming = false;
    tempo_map &map = out.map;
    if (!sink.header_accepted) {
        clear_tempo_map(map);
        return true;
    }
    if (!begin_tempo_map(map, sink.header.format, sink.header.division)) return true;
    if (store_spilled(sink.tempos) && sink.tempos_in_order) {
        start_tempo_stream(out.stream, map, sink.tempos, sink.tempo.count);
        out.streaming = true;
        return true;
    }
    map.points.reserve(sink.tempo.count);
    entry_reader entries;
    start_tempos(entries, sink.tempos, 0);
    tempo_change c;
    for (uint64_t i = 0; i < sink.tempo.count; ++i) {
        if (!next_tempo(entries, c)) return false;
        add_tempo_point(map, c);
    }
    finish_tempo_map(map);
    return true;
}

uint64_t time_of(record_scratch &out, tempo_cursor &cursor, int32_t track, uint64_t tick)
{
    return out.streaming ? stream_time_at(out.map, out.stream, track, tick)
                         : time_at(out.map, cursor, track, tick);
}

// Room for the longest string of the record that the writer writes whole:
// any text becomes at most three bytes of UTF-8 a byte, each of which the
// writer may escape as six, and asks room for all of them with its quotes.
// The path, of any length, is written a piece at a time instead.
void prepare_strings(record_scratch &out, const record_summary &s)
{
    size_t longest = smf::meta_data_max;
    if (s.message) longest = std::max(longest, std::strlen(s.message));
    longest = std::max(longest, s.time.size());
    // The path's base64 takes less room than its UTF-8 may.
    out.text.reserve(file_text_growth * longest);
    size_t token = 2 + 6 * 3 * longest;
    if (out.spare.size() < token) out.spare.resize(token);
}

// The bytes of a text taken at a time, so that a text of any length takes
// the memory of a piece of it.
const size_t text_piece = 4096;

// Where a piece of the text at data ends: not inside a UTF-8 sequence (a
// byte that continues one ends no piece, unless no byte within a
// sequence's reach before it could begin one).
size_t piece_end(const unsigned char *data, size_t len)
{
    if (len <= text_piece) return len;
    size_t cut = text_piece;
    for (int back = 0; back < 3 && (data[cut] & 0xC0) == 0x80; ++back) --cut;
    return (data[cut] & 0xC0) == 0x80 ? text_piece : cut;
}

// UTF-8 as the writer escapes a string: '"', '\\' and the characters below
// U+0020, with the short forms JSON has and else \u00XX.
void put_escaped(json_line_stream &stream, const char *text, size_t len)
{
    static const char hex[] = "0123456789ABCDEF";
    PutReserve(stream, 6 * len);
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            PutUnsafe(stream, char(c));
            continue;
        }
        PutUnsafe(stream, '\\');
        switch (c) {
        case '"': PutUnsafe(stream, '"'); break;
        case '\\': PutUnsafe(stream, '\\'); break;
        case '\b': PutUnsafe(stream, 'b'); break;
        case '\f': PutUnsafe(stream, 'f'); break;
        case '\n': PutUnsafe(stream, 'n'); break;
        case '\r': PutUnsafe(stream, 'r'); break;
        case '\t': PutUnsafe(stream, 't'); break;
        default:
            put_bytes(stream, "u00", 3);
            PutUnsafe(stream, hex[c >> 4]);
            PutUnsafe(stream, hex[c & 15]);
        }
    }
}

// A string member's value written a piece at a time: the writer is given
// its opening quote as a raw value, the rest goes to the stream after it.
void write_text_in_pieces(json_writer &w, json_line_stream &stream, const unsigned char *data,
                          size_t len)
{
    w.RawValue("\"", 1, rapidjson::kStringType);
    char utf8[3 * text_piece];
    while (len > 0) {
        const size_t n = piece_end(data, len);
        const char *end = put_utf8_text(utf8, data, n);
        put_escaped(stream, utf8, static_cast<size_t>(end - utf8));
        data += n;
        len -= n;
    }
    put_bytes(stream, "\"", 1);
}

// The members that say which file it is: its name, its bytes (md5) and
// its notes (fingerprint).
void write_file(json_writer &w, json_line_stream &stream, std::string &scratch,
                const record_summary &s, const record_sink &sink)
{
    key(w, "path");
    write_text_in_pieces(w, stream, reinterpret_cast<const unsigned char *>(s.path.data()),
                         s.path.size());
    key(w, "path_base64");
    write_path_base64(w, scratch, s.path);
    key(w, "size");
    w.Uint64(s.size);
    key(w, "md5");
    if (s.md5) w.String(s.md5, SizeType(2 * md5_size));
    else w.Null();
    key(w, "fingerprint");
    uint64_t fingerprint;
    if (fingerprint_of(sink.fingerprint, fingerprint)) {
        char text[fingerprint_text_size];
        fingerprint_text(fingerprint, text);
        w.String(text, SizeType(fingerprint_text_size - 1));
    } else {
        w.Null();
    }
    key(w, "valid");
    w.Bool(s.valid);
    key(w, "message");
    if (s.message) write_text(w, scratch, s.message, std::strlen(s.message));
    else w.Null();
}

void write_division(json_writer &w, uint16_t division)
{
    w.StartObject();
    if (smf::is_smpte(division)) {
        key(w, "frames_per_second");
        w.Uint(smf::smpte_frames(division));
        key(w, "ticks_per_frame");
        w.Uint(smf::smpte_ticks_per_frame(division));
    } else {
        key(w, "ticks_per_quarter");
        w.Uint(division);
    }
    w.EndObject();
}

void write_header(json_writer &w, const record_sink &sink)
{
    const smf::header_event &h = sink.header;
    bool accepted = sink.header_accepted;
    key(w, "format");
    if (accepted) w.Uint(h.format);
    else w.Null();
    key(w, "tracks");
    if (accepted) w.Int(h.tracks);
    else w.Null();
    key(w, "division");
    if (accepted) write_division(w, h.division);
    else w.Null();
}

void write_times(json_writer &w, std::string &scratch, const record_summary &s,
                 const record_sink &sink, record_scratch &out, file_encoding encoding)
{
    const tempo_map &map = out.map;
    std::string_view time = s.time;
    while (!time.empty() && time.front() == ' ') time.remove_prefix(1);
    key(w, "time");
    write_text(w, scratch, time.data(), time.size());
    key(w, "duration_us");
    if (has_times(map))
        w.Uint64(out.streaming ? stream_duration(map, out.stream, sink.tracks)
                               : file_duration(map, sink.tracks));
    else w.Null();
    key(w, "encoding");
    if (const char *name = encoding_name(encoding)) write_name(w, name);
    else w.Null();
}

void write_tempo(json_writer &w, const tempo_summary &t)
{
    if (t.count == 0) {
        w.Null();
        return;
    }
    w.StartObject();
    key(w, "first");
    w.Uint(t.first);
    key(w, "min");
    w.Uint(t.min);
    key(w, "max");
    w.Uint(t.max);
    key(w, "count");
    w.Uint64(t.count);
    w.EndObject();
}

void write_music(json_writer &w, std::string &scratch, const record_sink &sink,
                 file_encoding encoding)
{
    key(w, "name");
    if (sink.has_name) write_file_text(w, scratch, sink.name, sink.name_len, encoding);
    else w.Null();
    key(w, "tempo");
    write_tempo(w, sink.tempo);
    key(w, "time_signature");
    if (sink.time_signature[0]) write_name(w, sink.time_signature);
    else w.Null();
    key(w, "key_signature");
    if (sink.key_signature) write_name(w, sink.key_signature);
    else w.Null();
    key(w, "notes");
    w.Uint64(sink.notes);
}

void write_channels(json_writer &w, uint16_t channels)
{
    key(w, "channels");
    w.StartArray();
    for (unsigned c = 1; c <= 16; ++c)
        if (channels & (1u << (c - 1))) w.Uint(c);
    w.EndArray();
}

// The arrays of events are most of a large record, so their objects are
// composed as text straight into the record's stream, behind the writer's
// back: the member names are the program's own, the numbers are written
// by put_decimal (decimal.h), and every string is still escaped by the
// library, by a writer of its own.
// The record's stream, and that writer of its own for each string of an
// array of events.
struct event_text {
    json_line_stream &stream;
    json_stack_allocator levels;
    json_writer strings;
    file_encoding encoding;   // of the file's texts
    event_text(json_line_stream &s, file_encoding e) : stream(s), strings(s, &levels), encoding(e)
    {
    }
};

template <size_t N> void put(event_text &t, const char (&text)[N])
{
    put_bytes(t.stream, text, N - 1);
}

// The head of an event's object, up to its string: a comma, the member
// names with their punctuation, and at most five numbers, which fit in
// this much room with the bytes put_decimal may store past the digits
// (a program change's head is the longest, at most 114 bytes). It is put
// through a pointer of its own, into room asked for once, so that nothing
// in it has to read the stream's pointers again after each store.
const size_t event_head_room = 128;

template <size_t N> json_byte *put_text(json_byte *at, const char (&text)[N])
{
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}

// A member that is a number; the name comes with its comma and colon.
template <size_t N> json_byte *put_member(json_byte *at, const char (&name)[N], uint64_t value)
{
    return put_decimal(put_text(at, name), value);
}

// A text event's bytes, at most meta_data_max of them.
void put_string(event_text &t, const unsigned char *data, size_t len)
{
    t.strings.Reset(t.stream);
    // Text that is all ASCII is its own UTF-8, in every encoding; in a
    // file whose encoding is ascii, every text is.
    size_t ascii = 0;
    if (t.encoding == file_encoding::ascii) ascii = len;
    while (ascii < len && data[ascii] < 0x80) ++ascii;
    if (ascii == len) {
        t.strings.String(reinterpret_cast<const char *>(data), SizeType(len));
        return;
    }
    char utf8[file_text_growth * smf::meta_data_max];
    char *end = put_file_text(utf8, data, len, t.encoding);
    t.strings.String(utf8, SizeType(end - utf8));
}

// The program's own names.
void put_name(event_text &t, const char *name)
{
    t.strings.Reset(t.stream);
    t.strings.String(name, SizeType(std::strlen(name)));
}

// Where an event stands: its track, its tick, and its time by the map.
json_byte *put_place(json_byte *at, record_scratch &out, tempo_cursor &cursor, int32_t track,
                     uint64_t tick)
{
    at = put_member(at, "{\"track\":", static_cast<uint32_t>(track));   // tracks count from 0
    at = put_member(at, ",\"tick\":", tick);
    at = put_text(at, ",\"time_us\":");
    if (has_times(out.map)) return put_decimal(at, time_of(out, cursor, track, tick));
    return put_text(at, "null");
}

// The writer is handed the array's opening bracket as a raw value, which
// it puts after the member's name; it writes to the stream as it goes, so
// the rest of the array, written to the same stream, follows it, and the
// writer's next member begins after the closing bracket. Each event's
// object is its head, with the numbers of its kind (put_numbers), then its
// string (put_last) and the closing brace. The events are read back from
// their store; false when fewer come back than were stored.
template <class Event, size_t N, class Next, class Numbers, class Last>
bool write_events(json_writer &w, json_line_stream &stream, const char (&name)[N],
                  const event_store &store, uint64_t count, record_scratch &out,
                  file_encoding encoding, Next next, Numbers put_numbers, Last put_last)
{
    key(w, name);
    w.RawValue("[", 1, rapidjson::kArrayType);
    event_text t(stream, encoding);
    entry_reader reader;
    start_entries(reader, store);
    tempo_cursor cursor;
    Event e;
    for (uint64_t i = 0; i < count; ++i) {
        if (!next(reader, e)) return false;
        PutReserve(stream, event_head_room);
        json_byte *at = stream.next;
        if (i > 0) *at++ = json_byte(',');
        at = put_place(at, out, cursor, e.track, e.tick);
        stream.next = put_numbers(at, e);
        put_last(t, e);
        put(t, "}");
    }
    put(t, "]");
    return true;
}

bool write_texts(json_writer &w, json_line_stream &stream, const record_sink &sink,
                 record_scratch &out, file_encoding encoding)
{
    return write_events<pending_text>(
        w, stream, "texts", sink.texts, sink.text_count, out, encoding, next_text,
        [](json_byte *at, const pending_text &e) {
            return put_text(put_member(at, ",\"type\":", e.type), ",\"text\":");
        },
        [](event_text &t, const pending_text &e) { put_string(t, e.data, e.len); });
}

bool write_programs(json_writer &w, json_line_stream &stream, const record_sink &sink,
                    record_scratch &out)
{
    return write_events<pending_program>(
        w, stream, "programs", sink.programs, sink.program_count, out, file_encoding::ascii,
        next_program,
        [](json_byte *at, const pending_program &p) {
            at = put_member(at, ",\"channel\":", p.channel);
            return put_text(put_member(at, ",\"program\":", p.program), ",\"name\":");
        },
        [](event_text &t, const pending_program &p) {
            put_name(t, program_name(p.channel == smf::drum_channel, p.program));
        });
}

bool kit_used(const drum_usage_record &drums, int kit)
{
    for (int n = 0; n < drum_note_count; ++n)
        if (drums.struck[kit][n]) return true;
    return false;
}

void write_kit(json_writer &w, const drum_usage_record &drums, int kit)
{
    w.StartObject();
    key(w, "kit");
    write_name(w, drum_kit_names[kit]);
    key(w, "notes");
    w.StartArray();
    for (int note = first_drum_note; note <= last_drum_note; ++note) {
        if (!drums.struck[kit][note - first_drum_note]) continue;
        w.StartObject();
        key(w, "note");
        w.Int(note);
        key(w, "name");
        write_name(w, drum_note_name(kit, note));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

void write_drums(json_writer &w, const drum_usage_record &drums)
{
    key(w, "drums");
    w.StartArray();
    for (int kit = 0; kit < drum_kit_count; ++kit)
        if (kit_used(drums, kit)) write_kit(w, drums, kit);
    w.EndArray();
}

bool write_members(json_writer &w, json_line_stream &stream, const record_summary &s,
                   const record_sink &sink, record_scratch &out)
{
    // The texts waited for the end of the file, and so did the choice of
    // the one encoding they are all read in.
    const file_encoding encoding = decide_encoding(sink.encoding);
    write_file(w, stream, out.text, s, sink);
    write_header(w, sink);
    write_times(w, out.text, s, sink, out, encoding);
    write_music(w, out.text, sink, encoding);
    write_channels(w, sink.channels);
    if (!write_texts(w, stream, sink, out, encoding) || !write_programs(w, stream, sink, out))
        return false;
    write_drums(w, sink.drums);
    return true;
}

bool fail_with(int *reason, int error)
{
    if (reason) *reason = error;
    return false;
}

} // namespace

bool write_record(const record_summary &summary, const record_sink &sink, record_scratch &out,
                  file_output &to, int *reason)
{
    int unreadable = 0;
    if (!store_readable(sink.texts, unreadable) || !store_readable(sink.programs, unreadable) ||
        !store_readable(sink.tempos, unreadable))
        return fail_with(reason, unreadable);
    try {
        if (!prepare_map(out, sink)) return fail_with(reason, EIO);
        prepare_strings(out, summary);
        json_line_stream stream(to, out.spare);
        json_stack_allocator levels;
        json_writer w(stream, &levels);
        w.StartObject();
        // The stores read through above and failing now: a fault of the disk.
        if (!write_members(w, stream, summary, sink, out) || (out.streaming && out.stream.error))
            return fail_with(reason, EIO);
        w.EndObject();
        stream.Put('\n');
        stream.finish();
        return !stream.lost || fail_with(reason, to.body.lost ? to.body.lost : ENOMEM);
    } catch (const std::exception &) {
        return fail_with(reason, ENOMEM);
    }
}

bool playing_time(const record_sink &sink, record_scratch &out, bool &has, uint64_t &duration)
{
    if (!prepare_map(out, sink)) return false;
    has = has_times(out.map);
    duration = !has ? 0
               : out.streaming ? stream_duration(out.map, out.stream, sink.tracks)
                               : file_duration(out.map, sink.tracks);
    return !out.streaming || out.stream.error == 0;
}

bool record_sink::finish(const smf::scan_result &scan, const found_file &file, file_output &out)
{
    if (incomplete) {
        lost = stores_lost(*this);
        return false;
    }
    char time_text[play_time_max + 1];
    format_play_time(scan.file_time_usec, time_text);
    char md5[md5_text_size];
    if (file.md5) md5_text(file.md5, md5);
    record_summary summary{file.path, file.size, file.md5 ? md5 : nullptr, scan.status == 0,
                           scan.message[0] ? scan.message : nullptr, time_text};
    lost = 0;
    return write_record(summary, *this, scratch, out, &lost);
}
