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
// through a pointer straight into the room at the end of the output's
// block, and counts what it wrote there when it asks for more. A token
// that the block cannot take (one longer than the whole budget, or no
// memory for the block) is made in a spare buffer and appended whole.
struct json_line_stream {
    typedef char Ch;
    file_output *to;
    std::vector<json_byte> *spare;
    json_byte *begin = nullptr;   // the bytes put since they were last counted
    json_byte *next = nullptr;    // where the next byte goes
    json_byte *end = nullptr;
    bool in_spare = false;
    bool lost = false;            // a part of the record could not be stored

    // The spare buffer is as the caller sized it; a longer token makes it
    // grow.
    json_line_stream(file_output &out, std::vector<json_byte> &spare_room)
        : to(&out), spare(&spare_room)
    {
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
        size_t room = 0;
        char *at = lost ? nullptr : reserve_body(*to, count, &room);
        in_spare = at == nullptr;
        if (in_spare) {
            if (spare->size() < count) spare->resize(count);
            begin = spare->data();
            room = spare->size();
        } else {
            // The block's bytes are only ever copied and written out as
            // bytes.
            begin = reinterpret_cast<json_byte *>(at);
        }
        next = begin;
        end = begin + room;
    }
    // Counts the bytes put so far as the body's.
    void finish()
    {
        size_t len = static_cast<size_t>(next - begin);
        if (!in_spare)
            commit_body(*to, len);
        else if (!lost && !append_body(*to, reinterpret_cast<const char *>(begin), len))
            lost = true;
        begin = next;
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
