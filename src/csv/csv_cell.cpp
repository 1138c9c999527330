/*
 * Turns text into one CSV cell in two passes: the first decides whether quotes are needed, the
 * second copies the bytes, so the opening quote can go out before any of them.
 */
#include "csv/csv_cell.h"

namespace {

bool needs_quotes(const char *text, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        char c = text[i];
        if (c == ',' || c == '"' || c == '\n' || c == '\r') return true;
    }
    return false;
}

// Takes an unsigned char, as a signed one would put UTF-8 bytes from 0x80 up below 0x20.
bool is_replaced_control(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

char *put_replacement(char *out)
{
    *out++ = '\xEF';
    *out++ = '\xBF';
    *out++ = '\xBD';
    return out;
}

} // namespace

char *put_csv_cell(char *out, const char *text, size_t len)
{
    bool quoted = needs_quotes(text, len);
    if (quoted) *out++ = '"';
    for (size_t i = 0; i < len; ++i) {
        char c = text[i];
        if (is_replaced_control(static_cast<unsigned char>(c))) {
            out = put_replacement(out);
            continue;
        }
        if (c == '"') *out++ = '"';
        *out++ = c;
    }
    if (quoted) *out++ = '"';
    return out;
}
