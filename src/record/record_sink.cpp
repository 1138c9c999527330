#include "record/record_sink.h"

#include <algorithm>
#include <cstring>
#include <exception>

// The scan must not be ended by a record's storage: when a list cannot
// grow, the event is left out of it and the sink says so.

void reset_record_sink(record_sink &sink)
{
    sink.header_accepted = false;
    sink.header = smf::header_event{0, 0, 0};
    sink.texts.clear();
    sink.text_bytes.clear();
    sink.programs.clear();
    sink.tempo_changes.clear();
    sink.tracks.clear();
    sink.has_name = false;
    sink.name_len = 0;
    sink.tempo = tempo_summary{0, 0, 0, 0};
    sink.time_signature[0] = '\0';
    sink.key_signature = nullptr;
    sink.notes = 0;
    sink.channels = 0;
    clear_drum_usage(sink.drums);
    sink.incomplete = false;
}

void record_sink::on_header(const smf::header_event &e)
{
    header_accepted = true;
    header = e;
}

void record_sink::on_text(const smf::text_event &e)
{
    uint32_t len = std::min(e.len, smf::meta_data_max);
    if (e.names_file) {
        has_name = true;
        name_len = len;
        if (len > 0) std::memcpy(name, e.data, len);
    }
    try {
        texts.push_back({e.tick, text_bytes.size(), e.track, e.type, uint8_t(len)});
        text_bytes.append(reinterpret_cast<const char *>(e.data), len);
    } catch (const std::exception &) {
        // The entry, if it was made, must not point past the bytes kept.
        if (!texts.empty() && texts.back().offset + texts.back().len > text_bytes.size())
            texts.pop_back();
        incomplete = true;
    }
}

void record_sink::on_program(const smf::program_event &e)
{
    if (e.program >= instrument_count) return;
    if (e.channel == smf::drum_channel) select_drum_kit(drums, e.program);
    try {
        programs.push_back({e.tick, e.track, e.channel, e.program});
    } catch (const std::exception &) {
        incomplete = true;
    }
}

void record_sink::on_tempo(const smf::tempo_event &e)
{
    uint32_t t = e.usec_per_quarter;
    if (tempo.count == 0) tempo = tempo_summary{0, t, t, t};
    ++tempo.count;
    tempo.min = std::min(tempo.min, t);
    tempo.max = std::max(tempo.max, t);
    try {
        tempo_changes.push_back({e.tick, e.track, t});
    } catch (const std::exception &) {
        incomplete = true;
    }
}

void record_sink::on_signature(const smf::signature_event &e)
{
    if (e.type == smf::meta_time_signature && time_signature[0] == '\0')
        time_signature_text(e.data, e.len, time_signature);
    else if (e.type == smf::meta_key_signature && !key_signature)
        key_signature = key_signature_name(e.data, e.len);
}

void record_sink::on_track_end(const smf::track_end_event &e)
{
    try {
        tracks.push_back({e.track, e.ticks});
    } catch (const std::exception &) {
        incomplete = true;
    }
}
