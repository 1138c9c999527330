/*
 * Spells each digest byte as two hex digits, high half first: 0x3A becomes "3a".
 */
#include "platform/digest.h"

void md5_text(const unsigned char digest[md5_size], char out[md5_text_size])
{
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < md5_size; ++i) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 0x0F];
    }
    out[2 * md5_size] = '\0';
}
