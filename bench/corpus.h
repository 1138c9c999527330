// The benchmark corpora, made with the test suite's fixture builder. Every
// file is a pure function of its number, so two runs make the same bytes.
#ifndef QUIVERN_BENCH_CORPUS_H
#define QUIVERN_BENCH_CORPUS_H

#include "support/midi_builder.h"

#include <cstddef>
#include <cstdint>

namespace corpus {

// A song of 2 to 20 KB: a conductor track and a few instrument, drum and
// vocal tracks with the event mix of an ordinary sequencer file.
midi::bytes small_song(uint64_t number);

// A song of 1 to 8 MB: dozens of event-dense tracks, many text events.
midi::bytes large_song(uint64_t number);

// An event-dense song of about the given size, as large_song makes them.
midi::bytes dense_song(uint64_t number, size_t size);

// A valid header and track start followed by bytes that are no status
// (data bytes and undefined system bytes) and an End of Track event, the
// file size bytes in all.
midi::bytes no_status_file(size_t size);

// A system exclusive event whose length runs past the end of the file.
midi::bytes runaway_sysex_file(size_t size);

// A text meta event of the given data length, then the end of the track.
midi::bytes long_meta_file(size_t meta_len);

// A format 0 file of at most the given size that holds nothing but text
// events of one letter each, five bytes an event, and the end of its track:
// under -* every event is an annotation line.
midi::bytes text_events_file(size_t size);

// About size bytes of Set Tempo events, one a tick, the tempo changing
// each time: what a record keeps until its file ends.
midi::bytes tempo_events_file(size_t size);

} // namespace corpus

#endif
