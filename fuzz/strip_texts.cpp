/*
 * Copies a MIDI file event by event and leaves out its text events. strip_texts copies the header
 * and each track's chunk header, and strip_track the events after it, both moving one shared
 * cursor. Reading past the end sets the cursor's cut flag instead of failing at once, so callers
 * test it before they trust what they read. After a false return, out holds a partial copy.
 */
#include "strip_texts.h"

namespace {

struct cursor {
    const uint8_t *p;
    const uint8_t *end;
    bool cut = false;

    uint8_t byte()
    {
        if (p == end) {
            cut = true;
            return 0;
        }
        return *p++;
    }
    // Any number of bytes is taken, and bits above the 32nd are shifted out.
    uint32_t varlen()
    {
        uint32_t v = 0;
        uint8_t b;
        do {
            b = byte();
            v = v << 7 | (b & 0x7Fu);
        } while ((b & 0x80) && !cut);
        return v;
    }
    void copy(std::string &out, size_t n)
    {
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(byte()));
    }
};

// Writes the shortest form, so padding in the input is not kept. The groups are made lowest first
// and stored in reverse: 200 gives 0x48, then 0x81, and goes out as 81 48. 32 bits need at most
// five groups.
void put_varlen(std::string &out, uint32_t v)
{
    char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<char>(v & 0x7F);
    while (v >>= 7) bytes[n++] = static_cast<char>(0x80 | (v & 0x7F));
    while (n > 0) out.push_back(bytes[--n]);
}

size_t data_bytes(uint8_t status)
{
    if (status >= 0xF0) return status == 0xF2 ? 2 : status == 0xF3 ? 1 : 0;
    return (status & 0xE0) == 0xC0 ? 1 : 2;
}

bool is_event_status(uint8_t s)
{
    return (s >= 0x80 && s < 0xF0) || s == 0xF0 || s == 0xF7 || s == 0xF2 || s == 0xF3 ||
           s == 0xF6 || s == 0xFF;
}

// One track's events, from its first delta time to its End of Track.
bool strip_track(cursor &c, std::string &out)
{
    uint64_t pending = 0;       // the delta times of removed events
    uint8_t channel_status = 0; // the status a data byte repeats, 0: none
    for (;;) {
        uint64_t delta = pending + c.varlen();
        uint8_t b = c.byte();
        if (c.cut || delta > 0xFFFFFFFFu) return false;
        uint8_t status = b;
        bool repeat = b < 0x80;
        if (repeat) {
            if (!channel_status) return false;
            status = channel_status;
            // The byte was data, not a status, so it is put back for the copy below.
            --c.p;
        } else if (!is_event_status(b)) {
            return false;
        }
        if (status == 0xFF) {
            uint8_t type = c.byte();
            uint32_t len = c.varlen();
            if (c.cut || len > size_t(c.end - c.p)) return false;
            // Cleared for a removed text too: a data byte right after it is refused, as without
            // the text it would repeat the status of the channel event before.
            channel_status = 0;
            if (type >= 1 && type <= 15) {
                c.p += len;
                // Not added to, since delta already holds the earlier sum: texts at 10 and 20
                // before a note at 5 give the note 35.
                pending = delta;
                continue;
            }
            put_varlen(out, static_cast<uint32_t>(delta));
            out += static_cast<char>(0xFF);
            out += static_cast<char>(type);
            put_varlen(out, len);
            c.copy(out, len);
            if (type == 0x2F) return true;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len = c.varlen();
            if (c.cut || len > size_t(c.end - c.p)) return false;
            put_varlen(out, static_cast<uint32_t>(delta));
            out += static_cast<char>(status);
            put_varlen(out, len);
            c.copy(out, len);
            channel_status = 0;
        } else {
            put_varlen(out, static_cast<uint32_t>(delta));
            if (!repeat) out += static_cast<char>(status);
            c.copy(out, data_bytes(status));
            channel_status = status < 0xF0 ? status : 0;
        }
        pending = 0;
        if (c.cut) return false;
    }
}

} // namespace

bool strip_texts(const uint8_t *data, size_t size, std::string &out)
{
    cursor c{data, data + size};
    out.clear();
    if (size < 14) return false;
    c.copy(out, 14);
    // A count of 0x8000 or more is negative, so no track is read and the rest is copied unchanged.
    int tracks = static_cast<int16_t>(data[10] << 8 | data[11]);
    for (int t = 0; t < tracks; ++t) {
        if (size_t(c.end - c.p) < 8) return false;
        if (std::string(reinterpret_cast<const char *>(c.p), 4) != "MTrk") break;
        c.copy(out, 8);
        if (!strip_track(c, out)) return false;
    }
    out.append(reinterpret_cast<const char *>(c.p), size_t(c.end - c.p));
    return true;
}
