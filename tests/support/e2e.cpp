/*
 * Turns program output into printable text for comparison; a backslash is escaped too, so real
 * control bytes cannot be confused with literal escapes.
 */
#include "support/e2e.h"

#include <cstdio>

std::string visible(const std::string &s)
{
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            // Keeps the real line break, so long output stays readable.
            out += "\\n\n";
        } else if (c < 0x20 || c >= 0x7F || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}
