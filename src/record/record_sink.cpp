#include "record/record_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

// The scan must not be ended by a record's storage: when a list cannot
// grow, the event is left out of it and the sink says so.

namespace {

// An entry's head: its place and its two bytes.
void store_head(char *entry, uint64_t tick, int32_t track, uint8_t first, uint8_t second)
{
    std::memcpy(entry, &tick, 8);
    std::memcpy(entry + 8, &track, 4);
    entry[12] = char(first);
    entry[13] = char(second);
}

} // namespace

record_sink::record_sink() { set_pending_budget(*this, output_budget); }

int stores_lost(const record_sink &sink)
{
    if (int lost = store_lost(sink.texts)) return lost;
    if (int lost = store_lost(sink.programs)) return lost;
    if (int lost = store_lost(sink.tempos)) return lost;
    return ENOMEM;
}

void reset_record_sink(record_sink &sink)
{
    sink.header_accepted = false;
    sink.header = smf::header_event{0, 0, 0};
    clear_store(sink.texts);
    sink.text_count = 0;
    sink.lyric_count = 0;
    clear_store(sink.programs);
    sink.program_count = 0;
    clear_store(sink.tempos);
    sink.tempos_in_order = true;
    sink.last_tempo_key = 0;
    sink.last_tempo_tick = 0;
    sink.tracks.clear();
    sink.encoding = encoding_evidence{};
    sink.has_name = false;
    sink.name_len = 0;
    sink.tempo = tempo_summary{0, 0, 0, 0};
    sink.time_signature[0] = '\0';
    sink.key_signature = nullptr;
    sink.notes = 0;
    clear_fingerprint(sink.fingerprint);
    sink.channels = 0;
    clear_drum_usage(sink.drums);
    sink.incomplete = false;
    sink.lost = 0;
}

void record_sink::on_header(const smf::header_event &e)
{
    header_accepted = true;
    header = e;
    start_fingerprint(fingerprint, e.format, e.division);
}

void record_sink::on_text(const smf::text_event &e)
{
    uint32_t len = std::min(e.len, smf::meta_data_max);
    // Weighed whether or not the store can keep it: the file's encoding is
    // chosen over all its texts.
    weigh_text(encoding, e.data, len);
    if (e.type == smf::meta_lyric) ++lyric_count;
    if (e.names_file) {
        has_name = true;
        name_len = len;
        if (len > 0) std::memcpy(name, e.data, len);
    }
    if (!keep_events) {
        ++text_count;
        return;
    }
    if (incomplete) return;
    // Most entries are made where they are kept, in the store's block.
    const size_t size = pending_head_size + len;
    char made[pending_head_size + smf::meta_data_max];
    char *in_block = entry_room(texts, size);
    char *entry = in_block ? in_block : made;
    store_head(entry, e.tick, e.track, e.type, uint8_t(len));
    if (len > 0) std::memcpy(entry + pending_head_size, e.data, len);
    if (in_block) commit_entry(texts, size);
    else if (!store_entry(texts, made, size)) {
        incomplete = true;
        return;
    }
    ++text_count;
}

void record_sink::on_program(const smf::program_event &e)
{
    if (e.program >= instrument_count) return;
    if (e.channel == smf::drum_channel) select_drum_kit(drums, e.program);
    if (!keep_events) {
        ++program_count;
        return;
    }
    if (incomplete) return;
    char entry[pending_head_size];
    store_head(entry, e.tick, e.track, e.channel, e.program);
    if (store_entry(programs, entry, pending_head_size)) ++program_count;
    else incomplete = true;
}

void record_sink::on_tempo(const smf::tempo_event &e)
{
    uint32_t t = e.usec_per_quarter;
    if (tempo.count == 0) tempo = tempo_summary{0, t, t, t};
    ++tempo.count;
    tempo.min = std::min(tempo.min, t);
    tempo.max = std::max(tempo.max, t);
    // A record that is missing an event is not written: once storage has
    // failed for this file, none is asked for again.
    if (incomplete) return;
    const int32_t key = header.format == 2 ? e.track : 0;
    if (tempo.count > 1 && (key != last_tempo_key ? key < last_tempo_key : e.tick < last_tempo_tick))
        tempos_in_order = false;
    last_tempo_key = key;
    last_tempo_tick = e.tick;
    if (!store_tempo(tempos, {e.tick, e.track, t})) incomplete = true;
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
    if (incomplete) return;
    try {
        tracks.push_back({e.track, e.ticks});
    } catch (const std::exception &) {
        incomplete = true;
    }
}
