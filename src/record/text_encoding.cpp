#include "record/text_encoding.h"

#include "platform/utf8.h"

#include <cstdint>

namespace {

// Windows-1252 for 0x80 to 0x9F; 0xA0 to 0xFF are Latin-1, the code point
// of the same number.
const uint16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,   // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,   // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,   // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,   // 98
};

// Writes the code point of one Windows-1252 byte (0x80 or more) as UTF-8.
char *put_cp1252(char *out, unsigned char c)
{
    return put_code_point(out, c >= 0xA0 ? c : cp1252_high[c - 0x80]);
}

} // namespace

char *put_code_point(char *out, uint32_t code)
{
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
        return out;
    }
    if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
    } else {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
    return out;
}

char *put_utf8_text(char *w, const unsigned char *data, size_t len)
{
    size_t i = 0;
    while (i < len) {
        unsigned char c = data[i];
        if (c < 0x80) {
            *w++ = static_cast<char>(c);
            ++i;
            continue;
        }
        size_t n = utf8_length(data + i, len - i);
        if (n == 1) {
            w = put_cp1252(w, c);
            ++i;
            continue;
        }
        for (size_t k = 0; k < n; ++k) *w++ = static_cast<char>(data[i + k]);
        i += n;
    }
    return w;
}

void append_utf8_text(std::string &out, const unsigned char *data, size_t len)
{
    // A byte becomes at most three bytes (0x80 is U+20AC).
    size_t start = out.size();
    out.resize(start + 3 * len);
    char *end = put_utf8_text(&out[0] + start, data, len);
    out.resize(static_cast<size_t>(end - out.data()));
}
