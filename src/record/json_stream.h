// How the record's JSON writer meets its output: a std::string that it
// appends to, and working storage that reports exhaustion as
// std::bad_alloc, which write_record catches, instead of writing through a
// null pointer as RapidJSON's default allocator would.
#ifndef QUIVERN_RECORD_JSON_STREAM_H
#define QUIVERN_RECORD_JSON_STREAM_H

#include "record/rapidjson_headers.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

// The names below are the ones RapidJSON's stream and allocator concepts
// call for.
struct json_line_stream {
    typedef char Ch;
    std::string *out;
    void Put(char c) { out->push_back(c); }
    void Flush() {}
};

// The writer reserves room before it writes a token, then puts its bytes.
inline void PutReserve(json_line_stream &s, size_t count)
{
    std::string &out = *s.out;
    if (out.capacity() - out.size() < count) out.reserve(2 * out.size() + count);
}

inline void PutUnsafe(json_line_stream &s, char c) { s.out->push_back(c); }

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
