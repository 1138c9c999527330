// How the record's JSON writer meets its output: the file's output, through
// a buffer, and working storage that reports exhaustion as
// std::bad_alloc, which write_record catches, instead of writing through a
// null pointer as RapidJSON's default allocator would.
#ifndef QUIVERN_RECORD_JSON_STREAM_H
#define QUIVERN_RECORD_JSON_STREAM_H

#include "output/file_output.h"
#include "record/json_byte.h"
#include "record/rapidjson_headers.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// The names below are the ones RapidJSON's stream and allocator concepts
// call for. The writer asks for room before most tokens (PutReserve) and
// then puts their bytes without a check (PutUnsafe), so the stream writes
// through a pointer into a buffer of its own; when the buffer is full its
// bytes go to the file's output, and the buffer starts over. A token
// longer than the buffer (a long path, escaped) makes it grow.
struct json_line_stream {
    typedef char Ch;
    std::vector<json_byte> *room;
    file_output *to;
    json_byte *begin;
    json_byte *next;   // where the next byte goes
    json_byte *end;
    bool lost = false; // a part of the record could not be stored

    // The buffer is room as the caller sized it (at least one byte).
    json_line_stream(std::vector<json_byte> &buffer, file_output &out) : room(&buffer), to(&out)
    {
        begin = buffer.data();
        next = begin;
        end = begin + buffer.size();
    }
    void Put(char c)
    {
        if (next == end) make_room(1);
        *next++ = json_byte(c);
    }
    void Flush() {}
    // Room for count more bytes; may throw std::bad_alloc.
    void make_room(size_t count)
    {
        finish();
        if (count > room->size()) {
            room->resize(count);
            begin = room->data();
            next = begin;
            end = begin + room->size();
        }
    }
    // Stores what the buffer holds.
    void finish()
    {
        const char *bytes = reinterpret_cast<const char *>(begin);
        if (!append_body(*to, bytes, static_cast<size_t>(next - begin))) lost = true;
        next = begin;
    }
};

inline void PutReserve(json_line_stream &s, size_t count)
{
    if (static_cast<size_t>(s.end - s.next) < count) s.make_room(count);
}

inline void PutUnsafe(json_line_stream &s, char c) { *s.next++ = json_byte(c); }

inline void put_bytes(json_line_stream &s, const char *data, size_t len)
{
    PutReserve(s, len);
    std::memcpy(s.next, data, len);
    s.next += len;
}

struct json_stack_allocator {
    static const bool kNeedFree = true;
    void *Malloc(size_t size)
    {
        if (size == 0) return nullptr;
        void *p = std::malloc(size);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void *Realloc(void *old, size_t, size_t size)
    {
        if (size == 0) {
            std::free(old);
            return nullptr;
        }
        void *p = std::realloc(old, size);
        if (!p) throw std::bad_alloc();
        return p;
    }
    static void Free(void *p) { std::free(p); }
};

// Strings go in as UTF-8 and out unchanged but for the escapes JSON needs:
// '"', '\\', and below U+0020 \b \f \n \r \t or \u00XX in upper-case hex.
typedef rapidjson::Writer<json_line_stream, rapidjson::UTF8<>, rapidjson::UTF8<>,
                          json_stack_allocator>
    json_writer;

#endif
