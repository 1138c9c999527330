#include "output/base64.h"

#include <cstdint>

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes, the missing ones 0, as four characters of six bits each;
// `have` of the bytes are there, and the characters past them are '='.
char *put_group(char *out, const unsigned char *data, size_t have)
{
    uint32_t bits = uint32_t(data[0]) << 16;
    if (have > 1) bits |= uint32_t(data[1]) << 8;
    if (have > 2) bits |= uint32_t(data[2]);
    out[0] = alphabet[(bits >> 18) & 0x3F];
    out[1] = alphabet[(bits >> 12) & 0x3F];
    out[2] = have > 1 ? alphabet[(bits >> 6) & 0x3F] : '=';
    out[3] = have > 2 ? alphabet[bits & 0x3F] : '=';
    return out + 4;
}

} // namespace

char *put_base64(char *out, const unsigned char *data, size_t len)
{
    size_t i = 0;
    for (; i + 3 <= len; i += 3) out = put_group(out, data + i, 3);
    if (i < len) out = put_group(out, data + i, len - i);
    return out;
}
