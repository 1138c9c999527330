#include "csv/csv_sink.h"

#include "gm/drum_kits.h"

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

csv_values values_of(const record_summary &s, const csv_sink &sink, const tempo_map &map)
{
    const record_sink &r = sink.values;
    csv_values v;
    v.path = s.path;
    v.size = s.size;
    v.valid = s.valid;
    v.message = s.message;
    v.header_accepted = r.header_accepted;
    v.format = r.header.format;
    v.tracks = r.header.tracks;
    v.division = r.header.division;
    v.time = without_blanks(s.time);
    v.has_duration = has_times(map);
    if (v.has_duration) v.duration_us = file_duration(map, r.tracks);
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
    v.lyrics = sink.lyrics;
    v.programs = r.program_count;
    v.drum_notes = drum_notes(r.drums);
    return v;
}

} // namespace

void reset_csv_sink(csv_sink &sink)
{
    reset_record_sink(sink.values);
    sink.lyrics = 0;
}

bool write_csv_row(const record_summary &summary, const csv_sink &sink, csv_output &out,
                   file_output &to)
{
    try {
        const record_sink &r = sink.values;
        if (r.header_accepted)
            build_tempo_map(out.map, r.header.format, r.header.division, r.tempo_changes);
        else
            clear_tempo_map(out.map);
        out.row.clear();
        append_csv_row(out.row, out.scratch, values_of(summary, sink, out.map));
    } catch (const std::exception &) {
        return false;
    }
    return append_body(to, out.row.data(), out.row.size());
}
