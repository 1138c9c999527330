#include "csv/csv_sink.h"

#include "gm/drum_kits.h"
#include "output/formatters.h"
#include "record/record_writer.h"
#include "platform/digest.h"

#include <cerrno>
#include <exception>

namespace {

// The notes of the drum report, summed over its kits.
uint64_t drum_notes(const drum_usage_record &drums)
{
    uint64_t n = 0;
    for (int kit = 0; kit < drum_kit_count; ++kit)
        for (int note = 0; note < drum_note_count; ++note) n += drums.struck[kit][note] ? 1 : 0;
    return n;
}

std::string_view without_blanks(std::string_view time)
{
    while (!time.empty() && time.front() == ' ') time.remove_prefix(1);
    return time;
}

csv_values values_of(const smf::scan_result &scan, const found_file &file,
                     std::string_view time, const csv_sink &sink, bool has_duration,
                     uint64_t duration)
{
    const record_sink &r = sink.values;
    csv_values v;
    v.path = file.path;
    v.size = file.size;
    v.valid = scan.status == 0;
    if (scan.message[0]) v.message = scan.message;
    v.header_accepted = r.header_accepted;
    v.format = r.header.format;
    v.tracks = r.header.tracks;
    v.division = r.header.division;
    v.time = without_blanks(time);
    v.has_duration = has_duration;
    if (v.has_duration) v.duration_us = duration;
    v.encoding = decide_encoding(r.encoding);
    if (r.has_name) {
        v.name = r.name;
        v.name_len = r.name_len;
    }
    v.tempo_count = r.tempo.count;
    v.tempo_first = r.tempo.first;
    v.tempo_min = r.tempo.min;
    v.tempo_max = r.tempo.max;
    if (r.time_signature[0]) v.time_signature = r.time_signature;
    v.key_signature = r.key_signature;
    v.notes = r.notes;
    v.channels = r.channels;
    v.texts = r.text_count;
    v.lyrics = r.lyric_count;
    v.programs = r.program_count;
    v.drum_notes = drum_notes(r.drums);
    return v;
}

// Makes the file's row in the sink's scratch. Returns 0, or why it could
// not be made: EIO when the Set Tempo events could not be read back from
// their temporary file. May throw std::bad_alloc.
int make_row(csv_sink &sink, const smf::scan_result &scan, const found_file &file)
{
    char time_text[play_time_max + 1];
    format_play_time(scan.file_time_usec, time_text);
    bool has_duration = false;
    uint64_t duration = 0;
    if (!playing_time(sink.values, sink.values.scratch, has_duration, duration)) return EIO;
    sink.scratch.row.clear();
    csv_values v = values_of(scan, file, time_text, sink, has_duration, duration);
    // The file's bytes and notes, as the record names them.
    char md5[md5_text_size];
    char notes[fingerprint_text_size];
    uint64_t fingerprint;
    if (file.md5) {
        md5_text(file.md5, md5);
        v.md5 = std::string_view(md5, 2 * md5_size);
    }
    if (fingerprint_of(sink.values.fingerprint, fingerprint)) {
        fingerprint_text(fingerprint, notes);
        v.fingerprint = std::string_view(notes, fingerprint_text_size - 1);
    }
    append_csv_row(sink.scratch.row, sink.scratch.text, v);
    return 0;
}

} // namespace

// Each way a row is lost says why in values.lost, as the record's finish
// does, so that a file's reason is its own.
bool csv_sink::finish(const smf::scan_result &scan, const found_file &file, file_output &out)
{
    if (values.incomplete) {
        values.lost = stores_lost(values);
        return false;
    }
    try {
        values.lost = make_row(*this, scan, file);
    } catch (const std::exception &) {
        values.lost = ENOMEM;
    }
    if (values.lost) return false;
    if (append_body(out, scratch.row.data(), scratch.row.size())) return true;
    values.lost = out.body.lost ? out.body.lost : ENOMEM;
    return false;
}
