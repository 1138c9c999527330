#include "platform/utf8.h"

size_t utf8_char(const unsigned char *s, size_t left, uint32_t &code)
{
    size_t len = utf8_length(s, left);
    if (len == 1) {
        code = s[0];
        return 1;
    }
    // The lead byte keeps 7 - len bits of the value, each further byte 6.
    uint32_t value = static_cast<uint32_t>(s[0]) & (0x7Fu >> len);
    for (size_t i = 1; i < len; ++i)
        value = (value << 6) | (static_cast<uint32_t>(s[i]) & 0x3Fu);
    code = value;
    return len;
}
