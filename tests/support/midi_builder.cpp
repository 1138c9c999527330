/*
 * Turns numbers into Standard MIDI File bytes in layers: values are encoded first, events put a
 * delta time before their bytes, and tracks and files add the chunk heads. Results are strings
 * joined with +, so zero bytes survive and lengths come from size(). The builders check no values,
 * so malformed files can be made too.
 */
#include "support/midi_builder.h"

#include <cstdio>
#include <stdexcept>

namespace midi {

bytes raw(std::initializer_list<int> values)
{
    bytes out;
    // Only the low byte is kept, so callers such as be16 can pass shifted values unmasked, and a
    // division of -1 becomes FF FF.
    for (int v : values) out.push_back(static_cast<char>(v & 0xFF));
    return out;
}

bytes be16(uint32_t v) { return raw({int(v >> 8), int(v)}); }
bytes be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }

bytes varlen(uint32_t v)
{
    // The last byte has its top bit clear; higher groups of 7 bits go in front with it set. 1000
    // gives 87 68, 0 gives one zero byte, and a full 32-bit value takes five.
    bytes out(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    return out;
}

bytes header(int format, int tracks, int division)
{
    return "MThd" + be32(6) + be16(uint32_t(format)) + be16(uint32_t(tracks)) +
           be16(uint32_t(division));
}

bytes track_with_length(uint32_t length, const bytes &events)
{
    return "MTrk" + be32(length) + events;
}

bytes track(const bytes &events)
{
    return track_with_length(uint32_t(events.size()), events);
}

bytes event(uint32_t delta, std::initializer_list<int> values)
{
    return varlen(delta) + raw(values);
}

bytes meta(uint32_t delta, int type, const bytes &data)
{
    return varlen(delta) + raw({0xFF, type}) + varlen(uint32_t(data.size())) + data;
}

bytes text(uint32_t delta, int type, const bytes &data) { return meta(delta, type, data); }
bytes name(uint32_t delta, const bytes &data) { return meta(delta, 3, data); }

bytes tempo(uint32_t delta, uint32_t usec)
{
    // Three bytes, high first: 500000 gives 07 A1 20, and bits above the 24th are dropped.
    return meta(delta, 0x51, raw({int(usec >> 16), int(usec >> 8), int(usec)}));
}

bytes end_of_track(uint32_t delta) { return meta(delta, 0x2F, ""); }

bytes note_on(uint32_t delta, int status, int note, int velocity)
{
    return event(delta, {status, note, velocity});
}

bytes program(uint32_t delta, int status, int number)
{
    return event(delta, {status, number});
}

bytes sysex(uint32_t delta, const bytes &data)
{
    // No closing F7 is added; data must hold it if the event needs one.
    return varlen(delta) + raw({0xF0}) + varlen(uint32_t(data.size())) + data;
}

bytes smf(int format, int division, std::initializer_list<bytes> tracks)
{
    bytes out = header(format, int(tracks.size()), division);
    for (const bytes &t : tracks) out += track(t);
    return out;
}

void write_file(const std::string &path, const bytes &data)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    size_t n = std::fwrite(data.data(), 1, data.size(), f);
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // its failure can mean lost data.
    if (std::fclose(f) != 0 || n != data.size())
        throw std::runtime_error("cannot write " + path);
}

} // namespace midi

std::string midi::hex_dump(const bytes &data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\ninput bytes:";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % 16 == 0) out += "\n  ";
        // A signed char of 0x80 or more would give a negative index.
        unsigned char b = static_cast<unsigned char>(data[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out + "\n";
}
