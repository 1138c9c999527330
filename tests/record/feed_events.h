// Feeds events to a record sink as the decoder would report them, and reads
// records back with RapidJSON's parser.
#ifndef QUIVERN_TESTS_RECORD_FEED_EVENTS_H
#define QUIVERN_TESTS_RECORD_FEED_EVENTS_H

#include "output/file_output.h"
#include "record/record_sink.h"
#include "record/record_writer.h"
#include "smf/events.h"

#include "record/json_document.h"

#include <cstdint>
#include <string>

namespace feed {

using bytes = std::string;   // may hold any byte

inline const unsigned char *data_of(const bytes &b)
{
    return reinterpret_cast<const unsigned char *>(b.data());
}

inline void header(record_sink &s, uint16_t format, int16_t tracks, uint16_t division)
{
    s.on_header({format, tracks, division});
}

inline void text(record_sink &s, int32_t track, uint64_t tick, uint8_t type, const bytes &b,
                 bool names_file = false)
{
    s.on_text({type, data_of(b), uint32_t(b.size()), track, tick, 0, names_file});
}

inline void name(record_sink &s, int32_t track, uint64_t tick, const bytes &b)
{
    text(s, track, tick, smf::meta_sequence_name, b, true);
}

inline void program(record_sink &s, int32_t track, uint64_t tick, uint8_t channel,
                    uint8_t number)
{
    s.on_program({channel, number, track, tick, 0});
}

inline void tempo(record_sink &s, int32_t track, uint64_t tick, uint32_t usec)
{
    s.on_tempo({usec, track, tick});
}

inline void signature(record_sink &s, int32_t track, uint64_t tick, uint8_t type,
                      const bytes &b)
{
    s.on_signature({type, data_of(b), uint32_t(b.size()), track, tick});
}

// A note-on on a channel (1 to 16) with a velocity above 0, as the decoder
// reports it: the channel, on channel 10 the drum note, then the note.
inline void note(record_sink &s, uint8_t channel, uint8_t number, int32_t track = 0,
                 uint64_t tick = 0)
{
    s.on_channel(channel);
    if (channel == smf::drum_channel) s.on_drum_note(number);
    s.on_note({track, tick, channel, number, 100});
}

inline void track_end(record_sink &s, int32_t track, uint64_t ticks)
{
    s.on_track_end({track, ticks});
}

inline record_summary summary(const char *path, uint64_t size, bool valid,
                              const char *message, const char *time, const char *md5 = nullptr)
{
    return record_summary{path, size, md5, valid, message, time};
}

// What a file's output holds after its head: the records written to it.
inline std::string body_of(const file_output &out)
{
    std::string text;
    body_reader reader;
    start_reading(reader, out);
    const char *data;
    size_t len;
    while (next_chunk(reader, &data, &len)) text.append(data, len);
    return text;
}

// The record's line, written alone.
inline std::string record_line(const record_summary &sum, const record_sink &s)
{
    record_scratch out;
    file_output to;
    write_record(sum, s, out, to);
    return body_of(to);
}

} // namespace feed

#endif
