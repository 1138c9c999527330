// Streams for the tests: a temporary file that closes itself, and all a
// stream holds, read from its start.
#ifndef QUIVERN_TESTS_STREAMS_H
#define QUIVERN_TESTS_STREAMS_H

#include <cstdio>
#include <memory>
#include <string>

typedef std::unique_ptr<std::FILE, int (*)(std::FILE *)> stream_ptr;

// A temporary file, or a null stream_ptr when none can be made.
inline stream_ptr temporary_stream() { return stream_ptr(std::tmpfile(), std::fclose); }

inline std::string stream_text(std::FILE *f)
{
    std::string text;
    std::rewind(f);
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    return text;
}

#endif
