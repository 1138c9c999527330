// How the record's JSON writer meets its output: a std::string that it
// appends to, and working storage that reports exhaustion as
// std::bad_alloc, which write_record catches, instead of writing through a
// null pointer as RapidJSON's default allocator would.
#ifndef QUIVERN_RECORD_JSON_STREAM_H
#define QUIVERN_RECORD_JSON_STREAM_H

#include "record/rapidjson_headers.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// The names below are the ones RapidJSON's stream and allocator concepts
// call for. The writer asks for room before most tokens (PutReserve) and
// then puts their bytes without a check (PutUnsafe), so the stream writes
// through a pointer into room made in the string ahead of it; finish cuts
// the string back to what was written.
struct json_line_stream {
    typedef char Ch;
    std::string *out;
    char *next;        // where the next byte goes
    char *end;         // the end of the room made so far

    // The room is made as the record grows, from where the string ends: a
    // string that kept a large capacity from an earlier record costs no
    // more for a small one.
    explicit json_line_stream(std::string &s) : out(&s), next(nullptr), end(nullptr)
    {
        next = &s[0] + s.size();
        end = next;
    }
    void Put(char c)
    {
        if (next == end) grow(1);
        *next++ = c;
    }
    void Flush() {}
    // Room for count more bytes; may throw std::bad_alloc.
    void grow(size_t count)
    {
        size_t used = static_cast<size_t>(next - out->data());
        size_t size = out->size() < 256 ? 256 : out->size();
        out->resize(used + count > 2 * size ? used + count : 2 * size);
        next = &(*out)[0] + used;
        end = &(*out)[0] + out->size();
    }
    void finish() { out->resize(static_cast<size_t>(next - out->data())); }
};

inline void PutReserve(json_line_stream &s, size_t count)
{
    if (static_cast<size_t>(s.end - s.next) < count) s.grow(count);
}

inline void PutUnsafe(json_line_stream &s, char c) { *s.next++ = c; }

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
