// A small builder of Standard MIDI File bytes, so every fixture shows the
// bytes it is made of:
//   header(1, 2, 480) + track(name(0, "Jig") + note_on(0, 0x90, 60, 100)
//                             + end_of_track(480))
#ifndef QUIVERN_TESTS_MIDI_BUILDER_H
#define QUIVERN_TESTS_MIDI_BUILDER_H

#include <cstdint>
#include <initializer_list>
#include <string>

namespace midi {

using bytes = std::string;   // binary data; may hold any byte

bytes raw(std::initializer_list<int> values);
bytes be16(uint32_t v);
bytes be32(uint32_t v);
bytes varlen(uint32_t v);

// "MThd", length 6, format, number of tracks, division.
bytes header(int format, int tracks, int division);
// "MTrk", the length of the events, the events.
bytes track(const bytes &events);
// A track whose chunk length is given, whatever it holds.
bytes track_with_length(uint32_t length, const bytes &events);

// Events: the delta time and then the event's bytes.
bytes event(uint32_t delta, std::initializer_list<int> values);
bytes meta(uint32_t delta, int type, const bytes &data);
bytes text(uint32_t delta, int type, const bytes &data);   // type 1..15
bytes name(uint32_t delta, const bytes &data);             // type 3
bytes tempo(uint32_t delta, uint32_t usec_per_quarter);
bytes end_of_track(uint32_t delta = 0);
bytes note_on(uint32_t delta, int status, int note, int velocity);
bytes program(uint32_t delta, int status, int number);
bytes sysex(uint32_t delta, const bytes &data);

// A whole file: a header and one track per events text.
bytes smf(int format, int division, std::initializer_list<bytes> tracks);

// The bytes as hex, sixteen to a line, for the message of a failed test.
std::string hex_dump(const bytes &data);

// Writes bytes to a file; throws on failure.
void write_file(const std::string &path, const bytes &data);

} // namespace midi

#endif
